// Catalog::read over a generated catalog of realistic size, next to the bare query over the same rows
// in the same run: sqlite3 stepping every row and fetching the four columns the reader uses as text,
// nothing converted. That is the floor no reader can go below; Catalog::read must stay within 2x of it.
// The process keeps freed memory for reuse as the application does from its start: with glibc's
// default a list of 50,000 photos grows through fresh mappings, and their page faults (a third of the
// read on a virtual machine, and as uneven as the host) would be weighed instead of the reader.
//
//   catalog_read_bench [photos] [settings bytes] [rounds]   defaults: 50000 photos, 4096 bytes, 11 rounds
//
// Prints the sizes, the peak memory of a first read, the median time of each and the ratio, the
// median of the rounds' back-to-back pairs (which goes first turns each round, each call in the memory
// state a loop of itself reaches) in processor time, which a busy machine hardly moves (both read on
// one thread from the file cache), and in wall time; exits 0 when the processor-time ratio is within
// the limit and both saw the same rows, 1 when not, 2 on bad arguments. It also reports, unjudged, the
// read of the same catalog with a write-ahead log beside it, which goes through a private copy.
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "core/base/processors.h"
#include "core/catalog/catalog.h"
#include "core/catalog/catalog_snapshot.h"
#include "core/catalog/sqlite.h"
#include "testing/catalog_builder.h"
#include "testing/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when unavailable.
long statusKB(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// Resets the peak resident size so the next VmHWM covers only what follows.
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// The same open and statement as Catalog::read, stepping every row and fetching its columns as text
// the way the reader does (without copying or converting them).
long long bareQuery(const std::filesystem::path& file) {
    const std::string name = orvane::Sqlite::immutableUri(std::filesystem::absolute(file).string());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, orvane::Catalog::query().c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    long long rows = 0;
    std::size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int column = 0; column < 4; ++column) {
            if (sqlite3_column_text(stmt, column)) bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
        }
        ++rows;
    }
    if (bytes == 0 && rows > 0) std::fprintf(stderr, "no text fetched\n");  // keeps the fetches observable
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::keepFreedMemoryForReuse();  // as the application starts
    const long photos = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50000;
    const long settingsBytes = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 4096;
    const long rounds = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 11;
    if (photos <= 0 || settingsBytes <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [photos] [settings bytes] [rounds]\n", argv[0]);
        return 2;
    }

    orvane::testing::TempDir dir;
    const auto file = dir / "Bench.lrcat";
    auto start = Clock::now();
    std::size_t textBytes = 0;
    {
        orvane::testing::CatalogBuilder b(file);
        b.begin();
        for (long i = 0; i < photos; ++i) {
            const std::string text = orvane::testing::realisticDevelopText(static_cast<std::uint64_t>(i),
                                                                            static_cast<std::size_t>(settingsBytes), i % 5 != 0);
            textBytes += text.size();
            b.photo({.root = "/home/ana/Poze/",
                     .folder = std::to_string(2015 + i % 10) + "/Sesiune " + std::to_string(i / 500) + "/",
                     .baseName = "IMG_" + std::to_string(100000 + i),
                     .extension = i % 7 == 0 ? "DNG" : "CR3",
                     .fileFormat = i % 7 == 0 ? "DNG" : "RAW",
                     .captureTime = "2024-06-01T10:00:00." + std::to_string(i % 100),
                     .settings = text});
        }
        b.commit();
    }
    std::printf("generated %ld photos, %.1f MB of settings text (%.0f bytes each), catalog %.1f MB, in %.1f s\n",
                photos, textBytes / 1e6, static_cast<double>(textBytes) / photos,
                std::filesystem::file_size(file) / 1e6, secondsSince(start));

    long long bareRows = 0;
    std::size_t readRows = 0;
    const auto bare = [&] { bareRows = bareQuery(file); };
    bare();  // warms the file cache for both

    // A first read, untimed, for its peak memory and its photos, from a heap that holds nothing free.
    ::malloc_trim(0);
    const long baseKB = statusKB("VmRSS");
    const bool peakReset = resetPeak();
    long peakKB = -1;
    std::size_t usable = 0;
    {
        const auto result = orvane::Catalog::read(file, true);
        if (peakReset) peakKB = statusKB("VmHWM");
        usable = static_cast<std::size_t>(std::count_if(result.begin(), result.end(), [](const auto& p) { return p.usable(); }));
    }

    const auto read = [&] { readRows = orvane::Catalog::read(file, true).size(); };
    const auto pairs = orvane::bench::pairedRounds(static_cast<int>(rounds), bare, read);

    const double ratio = pairs.processor.ratio();
    std::printf("rounds: %ld (medians; ratios: the median of back-to-back pairs)\n", rounds);
    std::printf("bare query (step, columns as text): %lld rows, %.3f s\n", bareRows, pairs.wall.referenceSeconds());
    std::printf("Catalog::read:                      %zu photos (%zu usable), %.3f s\n", readRows, usable,
                pairs.wall.measuredSeconds());
    if (peakKB >= 0)
        std::printf("peak resident memory during Catalog::read: %.1f MB (%.1f MB before it)\n", peakKB / 1024.0, baseKB / 1024.0);
    else
        std::printf("peak resident memory: unavailable\n");
    std::printf("ratio Catalog::read / bare query: %.2fx in processor time (limit 2x: %s), %.2fx in wall time\n", ratio,
                ratio <= 2.0 ? "within" : "EXCEEDED", pairs.wall.ratio());

    // The same catalog while another program holds it open with commits still in its write-ahead log:
    // the reader copies it with the log and reads the copy. Copying waits for the disk, so the ratio is
    // taken in wall time less the waits for a processor (the plain wall-time ratio beside it).
    const auto open = dir / "Open.lrcat";
    std::filesystem::copy_file(file, open);
    std::size_t walRows = 0;
    {
        const auto writer = orvane::Sqlite::Connection::open(open.string(), SQLITE_OPEN_READWRITE);
        writer.exec("pragma journal_mode = wal");
        writer.exec("pragma wal_autocheckpoint = 0");
        writer.exec("update Adobe_imageDevelopSettings set digest = 'changed' where id_local = "
                    "(select min(id_local) from Adobe_imageDevelopSettings)");
        if (!orvane::Catalog::hasPendingLog(open)) {
            std::fprintf(stderr, "no write-ahead log beside the open catalog\n");
            return 2;
        }
        const auto copied = orvane::bench::pairedRounds(static_cast<int>(rounds), bare,
                                                        [&] { walRows = orvane::Catalog::read(open, true).size(); });
        std::printf("with a write-ahead log beside it (read through a private copy): %zu photos, %.3f s, %.2fx the bare "
                    "query less the waits for a processor (%.2fx in wall time)\n",
                    walRows, copied.wall.measuredSeconds(), copied.unqueued.ratio(), copied.wall.ratio());
    }
    return ratio <= 2.0 && static_cast<long long>(readRows) == bareRows ? 0 : 1;
}
