// Placeholder until the Qt view lands: no window system.
#include "internal.h"

namespace engine::detail {
bool StartView(char**) { return false; }
bool ViewActive() { return false; }
void ViewProcessEvents() {}
int ViewFileSelect(const std::string&, const std::string&, const std::string&,
                   const std::string&, int, int, int, std::string*) {
    return 0;
}
void StopView() {}
} // namespace engine::detail
