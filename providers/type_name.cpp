/*
 * Turns a stored failure into text by rethrowing it and catching it as a standard exception or
 * anything else.
 */
#include "providers/type_name.h"

#include <exception>

namespace providers {

std::string errorText(const std::exception_ptr& error) {
  if (!error) return "null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Instance of 'Object'";
  }
}

}  // namespace providers
