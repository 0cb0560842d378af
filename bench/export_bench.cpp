// Exporter::write over a project of generated DNGs, next to plain file writes of the same bytes, both
// in the same run. Two passes: into an empty folder (every sidecar new), then again into the same
// folder (every sidecar merged, verified and its ".orvane-backup" copy rewritten). The plain writes
// put the same bytes (a first, untimed export's) into the same number of files with one ofstream each,
// without the exporter's reading, merging, verifying, exclusive creation and atomic, synced
// replacement; the synced writes put the same bytes down as a sidecar must be put down, each replaced
// atomically and flushed to the disk (core/base/atomic_file), and nothing else. In each pass the export
// and both writes run back to back, the synced writes next to the export and which goes first turning
// each round, and each ratio is the median of those pairs, in wall time: the exporter's waits for the
// disk are its cost. The ratio to the synced writes is the one to judge: both sides wait for the same
// disk, so it holds while neighbours load it; against the plain writes, which take microseconds, the
// ratio is mostly the disk's mood.
//
//   export_bench [photos] [rounds]      defaults: 1000 photos, 5 rounds (medians are printed)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "core/base/atomic_file.h"
#include "core/xmp/exporter.h"
#include "core/xmp/xmp_writer.h"
#include "testing/dng_writer.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using orvane::bench::median;

// The baseline: one bare write, no folder creation, no sync.
void plainWrite(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long photos = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5;
    if (photos <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [photos] [rounds]\n", argv[0]);
        return 2;
    }
    using namespace orvane;
    testing::TempDir dir;
    const fs::path shoot = dir / "Nunta";
    Project project;
    project.folder = shoot.string();
    project.noiseReduction = true;  // each photo's file is read for its ISO, as in a real export
    project.basic = BasicAdjustments{150, 4};
    const auto dng = testing::dngBytes(testing::DngSpec{});
    for (long i = 0; i < photos; ++i) {
        const fs::path raw = shoot / ("Parte" + std::to_string(i % 4)) / ("IMG_" + std::to_string(1000 + i) + ".dng");
        fs::create_directories(raw.parent_path());
        plainWrite(raw, std::string(dng.begin(), dng.end()));
        PhotoItem photo(raw.string());
        photo.status = PhotoItem::Status::done;
        photo.exposure = -1.0 + 0.002 * static_cast<double>(i);
        photo.temperature = 4500 + static_cast<double>(i % 1500);
        photo.asShotTint = static_cast<double>(i % 30) - 15;
        photo.extras = std::map<std::string, double>{{"Contrast2012", static_cast<double>(i % 40)}};
        project.photos.push_back(photo);
    }
    const auto preset = DevelopPreset::parse(DevelopPreset::neutralXMP(), "Neutru.xmp");

    // The bytes the plain writes put down: a first export's, new and merged, taken before any clock.
    using Files = std::vector<std::pair<fs::path, std::string>>;  // relative place, bytes
    Files newFiles, mergedFiles;
    {
        const fs::path warm = dir / "Warm";
        (void)Exporter::write(project, preset, warm);
        const auto sidecars = Exporter::conflicts(project, warm);
        for (const auto& s : sidecars) newFiles.emplace_back(s.lexically_relative(warm), orvane::testing::readText(s));
        // The second export merges into every sidecar: the old text goes to ".orvane-backup" and the
        // merged text replaces the sidecar, so the plain writes put both texts into two files per photo.
        project.globalExposure = 0.1;
        (void)Exporter::write(project, preset, warm);
        project.globalExposure.reset();
        for (const auto& s : sidecars) {
            const fs::path place = s.lexically_relative(warm);
            mergedFiles.emplace_back(place.string() + ".orvane-backup", orvane::testing::readText(s.string() + ".orvane-backup"));
            mergedFiles.emplace_back(place, orvane::testing::readText(s));
        }
        fs::remove_all(warm);
    }
    std::size_t newBytes = 0, mergedBytes = 0;
    for (const auto& [f, bytes] : newFiles) newBytes += bytes.size();
    for (const auto& [f, bytes] : mergedFiles) mergedBytes += bytes.size();
    const auto writeAll = [](const fs::path& below, const Files& files) {
        for (const auto& [f, bytes] : files) plainWrite(below / f, bytes);
    };
    const auto syncAll = [](const fs::path& below, const Files& files) {
        for (const auto& [f, bytes] : files) writeFileAtomically(below / f, bytes);
    };

    // Each pass runs the export and both writes back to back: export, synced, plain in even rounds,
    // plain, synced, export in odd ones, so the synced writes are always next to the export.
    orvane::bench::Pairs fresh, merged, freshSynced, mergedSynced;
    using orvane::bench::seconds;
    for (long round = 0; round < rounds; ++round) {
        const fs::path out = dir / ("Export" + std::to_string(round));
        const fs::path plain = dir / ("Plain" + std::to_string(round));
        const fs::path synced = dir / ("Synced" + std::to_string(round));
        for (const auto& [f, bytes] : newFiles) {
            fs::create_directories((plain / f).parent_path());
            fs::create_directories((synced / f).parent_path());
        }
        const bool exportFirst = round % 2 == 0;

        Exporter::SidecarCounts counts;
        const auto pass = [&](const Files& files, orvane::bench::Pairs& toPlain, orvane::bench::Pairs& toSynced) {
            double exported = 0, written = 0, flushed = 0;
            if (!exportFirst) written = seconds([&] { writeAll(plain, files); });
            if (!exportFirst) flushed = seconds([&] { syncAll(synced, files); });
            exported = seconds([&] { counts = Exporter::write(project, preset, out); });
            if (exportFirst) flushed = seconds([&] { syncAll(synced, files); });
            if (exportFirst) written = seconds([&] { writeAll(plain, files); });
            toPlain.add(written, exported);
            toSynced.add(flushed, exported);
        };
        pass(newFiles, fresh, freshSynced);
        if (counts.written != photos) {
            std::fprintf(stderr, "expected %ld new sidecars, got %lld\n", photos, static_cast<long long>(counts.written));
            return 1;
        }

        project.globalExposure = 0.1;
        pass(mergedFiles, merged, mergedSynced);
        project.globalExposure.reset();
        if (counts.merged != photos) {
            std::fprintf(stderr, "expected %ld merges, got %lld\n", photos, static_cast<long long>(counts.merged));
            return 1;
        }
    }

    const double en = fresh.measuredSeconds(), pn = fresh.referenceSeconds(), em = merged.measuredSeconds(),
                 pm = merged.referenceSeconds();
    const auto each = [&](double seconds, long files) { return seconds / static_cast<double>(files) * 1e6; };
    const auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.front() > 0 ? v.back() / v.front() : 0.0;
    };
    std::printf("%ld photos, median of %ld rounds (ratios: the median of back-to-back pairs)\n", photos, rounds);
    std::printf("new sidecars:    Exporter::write %.3f s (%.0f us a sidecar), plain writes %.3f s (%.0f us a file, "
                "%zu bytes, slowest round %.1fx the fastest), ratio %.1fx\n",
                en, each(en, photos), pn, each(pn, photos), newBytes, spread(fresh.reference), fresh.ratio());
    std::printf("merged sidecars: Exporter::write %.3f s (%.0f us a sidecar), plain writes %.3f s (%.0f us a file, "
                "%zu bytes in two files a photo, slowest round %.1fx the fastest), ratio %.1fx\n",
                em, each(em, photos), pm, each(pm, 2 * photos), mergedBytes, spread(merged.reference), merged.ratio());
    std::printf("synced writes:   new %.3f s (%.0f us a file), ratio %.2fx; merged %.3f s (%.0f us a file), ratio "
                "%.2fx\n",
                freshSynced.referenceSeconds(), each(freshSynced.referenceSeconds(), photos), freshSynced.ratio(),
                mergedSynced.referenceSeconds(), each(mergedSynced.referenceSeconds(), 2 * photos), mergedSynced.ratio());
    return 0;
}
