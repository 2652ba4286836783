#include <tolvasim/handlers.h>

#include "generated/handler_areas.h"

namespace tolvasim {

void HandlerRegistry::Add(uint16_t code, Handler handler) { handlers_[code] = std::move(handler); }

const Handler* HandlerRegistry::Find(uint16_t code) const {
  const auto found = handlers_.find(code);
  return found == handlers_.end() ? nullptr : &found->second;
}

const HandlerRegistry& HandlerRegistry::Builtin() {
  static const HandlerRegistry registry = [] {
    HandlerRegistry built;
    RegisterAllAreas(built);
    return built;
  }();
  return registry;
}

}  // namespace tolvasim
