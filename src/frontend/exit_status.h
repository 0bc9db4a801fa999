// The program's exit statuses, in one place.
#ifndef ZIDAZA_FRONTEND_EXIT_STATUS_H
#define ZIDAZA_FRONTEND_EXIT_STATUS_H

namespace zidaza::frontend {

enum class ExitStatus : int {
  // A normal run, with or without pretend.
  success = 0,
  // The image could not be read or written whole; nothing broken was written.
  failure = 1,
};

}  // namespace zidaza::frontend

#endif  // ZIDAZA_FRONTEND_EXIT_STATUS_H
