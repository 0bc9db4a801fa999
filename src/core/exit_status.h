// The exit statuses of every zidaza program, in one place.
#ifndef ZIDAZA_CORE_EXIT_STATUS_H
#define ZIDAZA_CORE_EXIT_STATUS_H

namespace zidaza::core {

enum class ExitStatus : int {
  // A normal run, with or without pretend.
  success = 0,
  // The run could not be done; nothing broken was written.
  failure = 1,
  // zidaza-census stopped by Ctrl-C: the figures of the finished part were
  // printed and written, marked partial.
  interrupted = 130,
  // zidaza-census without a range to count: its usage was printed.
  usage = 2,
  // zidaza-census stopped by SIGHUP (its terminal went away): the figures
  // of the finished part were printed and written, marked partial.
  hung_up = 129,
  // zidaza-census stopped by SIGTERM: the figures of the finished part were
  // printed and written, marked partial.
  terminated = 143,
};

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_EXIT_STATUS_H
