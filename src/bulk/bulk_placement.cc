/*
 * Decides which built form of the bulk engine places a range of seeds, and calls its kernel. The
 * build's list is filtered once by each form's own check, and later choices read the result in the
 * same widest-first order. A forced name is settled by choose_form, whose answer is either a form
 * or a message; place_seeds takes only a unit and turns it back into a form.
 */
#include "bulk/bulk_placement.h"

#include <array>
#include <cstdlib>

#include "bulk/bulk_kernel.h"

namespace zidaza::bulk {
namespace {

// The build's forms in order of preference, widest first.
constexpr std::array kBuiltForms = {
#if defined(ZIDAZA_BULK_X86)
    &detail::avx512_form,
    &detail::avx2_form,
    &detail::sse2_form,
#endif
    &detail::portable_form,
};

// Those of kBuiltForms that this processor can run, found in one walk of the
// list.
struct Usable {
  std::array<const Form*, kBuiltForms.size()> forms{};
  // Only the first `count` entries of `forms` are set; the rest stay null.
  std::size_t count = 0;
};

const Usable& usable() {
  // Being static, this is filled on the first call only, and the spans that usable_forms returns
  // into it stay valid.
  static const Usable found = [] {
    Usable usable;
    for (const Form* form : kBuiltForms) {
      if (form->usable()) {
        usable.forms[usable.count++] = form;
      }
    }
    return usable;
  }();
  return found;
}

std::string names_of(std::span<const Form* const> forms) {
  std::string names;
  for (const Form* form : forms) {
    if (!names.empty()) {
      names.append(", ");
    }
    names.append(form->name);
  }
  return names;
}

}  // namespace

std::span<const Form* const> built_forms() { return kBuiltForms; }

std::span<const Form* const> usable_forms() {
  return std::span<const Form* const>(usable().forms.data(), usable().count);
}

FormChoice choose_form(std::string_view forced, std::span<const Form* const> usable) {
  if (forced.empty() && !usable.empty()) {
    return {usable.front(), ""};
  }
  for (const Form* form : usable) {
    if (form->name == forced) {
      return {form, ""};
    }
  }
  const std::string named = "ZIDAZA_BULK_FORM=" + std::string(forced);
  // A name missed above but found here was built yet is not in `usable`, so the message can list
  // what would run.
  for (const Form* form : kBuiltForms) {
    if (form->name == forced) {
      return {nullptr, named +
                           ": this processor cannot run that form of the bulk engine; it can run " +
                           names_of(usable)};
    }
  }
  return {nullptr,
          named + ": no such form of the bulk engine; the forms are " + names_of(kBuiltForms)};
}

FormChoice chosen_form() {
  const char* forced = std::getenv("ZIDAZA_BULK_FORM");
  // A string_view must not be made from a null pointer, so an unset variable becomes "" first.
  return choose_form(forced == nullptr ? "" : forced, usable_forms());
}

const Form& form_of(VectorUnit unit) {
  for (const Form* form : kBuiltForms) {
    if (form->unit == unit) {
      return *form;
    }
  }
  // Only the portable form is in every build.
  return detail::portable_form;
}

// front() needs a non-empty list, which rests on the portable form reporting itself usable.
VectorUnit widest_vector_unit() { return usable_forms().front()->unit; }

KernelRun place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                      PlacementSink& sink, VectorUnit unit) {
  return form_of(unit).kernel(first, last, more_upgrades, sink);
}

KernelRun place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                      PlacementSink& sink) {
  return place_seeds(first, last, more_upgrades, sink, widest_vector_unit());
}

}  // namespace zidaza::bulk
