// The project directory: where the program's executable lies, beside the
// panel resource file and the brand bitmap. Tools that run from elsewhere
// name it in TAVRIK_PROJECT_DIR.
#include "engine.h"
#include "internal.h"

#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <unistd.h>

namespace engine::detail {

std::string ProjectDir() {
    if (const char* env = std::getenv("TAVRIK_PROJECT_DIR"); env && *env) {
        std::string dir = env;
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return dir;
    }
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    const std::string path(exe, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ResolveProjectPath(const std::string& name) {
    if (name.empty() || name.front() == '/') return name;
    const std::string dir = ProjectDir();
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

} // namespace engine::detail

// dir holds kMaxPathLen bytes; a directory that does not fit is an error, not
// a cut-off path.
int GetProjectDir(char* dir) {
    if (!dir) return kFileBadArgument;
    dir[0] = '\0';
    const std::string path = engine::detail::ProjectDir();
    if (path.empty() || path.size() >= static_cast<std::size_t>(kMaxPathLen)) return kFileNotFound;
    std::memcpy(dir, path.c_str(), path.size() + 1);
    return 0;
}
