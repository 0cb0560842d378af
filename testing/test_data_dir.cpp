#include "testing/test_data_dir.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "core/base/work_pool.h"
#include "core/store/store.h"

namespace orvane::testing {
namespace {

// The process's data folder, removed when the test program ends: CTest starts one program per case,
// and each would otherwise leave its folder behind. Only once no background work runs, which could
// still be writing into it; a forked child leaves it to its parent.
struct ProcessDataDir {
    std::filesystem::path path;
    pid_t owner = ::getpid();
    ProcessDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-data-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        ::setenv("ORVANE_DATA_DIR", buf.data(), 1);
        path = buf.data();
    }
    ProcessDataDir(const ProcessDataDir&) = delete;
    ProcessDataDir& operator=(const ProcessDataDir&) = delete;
    ~ProcessDataDir() {
        if (::getpid() != owner || !WorkPool::waitForAllWork(std::chrono::seconds(30))) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::filesystem::path& freshDataDir() {
    static const ProcessDataDir data;
    const std::filesystem::path& dir = data.path;
    if (Store::root() != dir) throw std::runtime_error("the data directory was decided before the test set it");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    return dir;
}

}  // namespace orvane::testing
