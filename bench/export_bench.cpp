// Exporter::write over a project of generated DNGs, next to plain file writes of the same bytes, both
// in the same run. Two passes: into an empty folder (every sidecar new), then again into the same
// folder (every sidecar merged, verified and its ".orvane-backup" copy rewritten). The plain writes
// put the same bytes (a first, untimed export's) into the same number of files with one ofstream each,
// without the exporter's reading, merging, verifying, exclusive creation and atomic, synced
// replacement; the synced writes put the same bytes down as a sidecar must be put down, each replaced
// atomically and flushed to the disk (core/base/atomic_file), and nothing else. The project is
// exported in slices of 50 photos, and each slice's export and both writes run back to back, the
// synced writes next to the export and which goes first turning; each ratio is the median of those
// pairs, in wall time less the thread's waits for a processor: the exporter's waits for the disk are
// its cost, a neighbour taking turns on the processors is not (the wall-time ratio is printed beside).
// Against the synced writes the ratio is also split in two, each of one kind and so repeatable: the
// thread's time on the processor, and its time waiting for the disk (the same flushes on both sides,
// about 1). The whole weighs the two by the disk's speed of the moment: where a neighbour's writes make
// each flush take milliseconds, the exporter's own work is a small part of it. The plain writes wait
// for nothing and take a millisecond a slice, less than a wait for a processor lasts on a busy machine:
// against them the ratio is taken in the thread's processor time on both sides, the exporter's work
// against theirs.
//
//   export_bench [photos] [rounds]      defaults: 1000 photos, 5 rounds
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_timing.h"
#include "core/base/atomic_file.h"
#include "core/xmp/exporter.h"
#include "core/xmp/xmp_writer.h"
#include "testing/dng_writer.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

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

    // The project in slices of 50 photos, each exported on its own and paired with the same slice's
    // writes: a pair of whole 1,000-photo passes lasts seconds, over which the disk's flushes alone
    // can change their speed several times over.
    constexpr long perSlice = 50;
    struct Slice {
        Project project;
        Files newFiles, mergedFiles;
    };
    std::vector<Slice> slices;
    for (long first = 0; first < photos; first += perSlice) {
        const long last = std::min(photos, first + perSlice);
        Slice slice{project, {}, {}};
        slice.project.photos.assign(project.photos.begin() + first, project.photos.begin() + last);
        slice.newFiles.assign(newFiles.begin() + first, newFiles.begin() + last);
        slice.mergedFiles.assign(mergedFiles.begin() + 2 * first, mergedFiles.begin() + 2 * last);
        slices.push_back(std::move(slice));
    }

    // Each slice's export and both writes of its bytes run back to back: export, synced, plain, or
    // plain, synced, export, turning with the slice and the round, so the synced writes are always
    // next to the export.
    using orvane::bench::TimedPairs;
    TimedPairs fresh, merged, freshSynced, mergedSynced;  // against the plain writes, against the synced ones
    using orvane::bench::timing;
    for (long round = 0; round < rounds; ++round) {
        const fs::path out = dir / ("Export" + std::to_string(round));
        const fs::path plain = dir / ("Plain" + std::to_string(round));
        const fs::path synced = dir / ("Synced" + std::to_string(round));
        for (const auto& [f, bytes] : newFiles) {
            fs::create_directories((plain / f).parent_path());
            fs::create_directories((synced / f).parent_path());
        }

        Exporter::SidecarCounts counts;
        const auto pass = [&](bool second, TimedPairs& toPlain, TimedPairs& toSynced) {
            counts = {};
            for (std::size_t s = 0; s < slices.size(); ++s) {
                const Files& files = second ? slices[s].mergedFiles : slices[s].newFiles;
                Project& sliceProject = slices[s].project;
                if (second) sliceProject.globalExposure = 0.1;
                const bool exportFirst = (static_cast<std::size_t>(round) + s) % 2 == 0;
                orvane::bench::Timing exported, written, flushed;
                Exporter::SidecarCounts sliceCounts;
                if (!exportFirst) written = timing([&] { writeAll(plain, files); });
                if (!exportFirst) flushed = timing([&] { syncAll(synced, files); });
                exported = timing([&] { sliceCounts = Exporter::write(sliceProject, preset, out); });
                if (exportFirst) flushed = timing([&] { syncAll(synced, files); });
                if (exportFirst) written = timing([&] { writeAll(plain, files); });
                sliceProject.globalExposure.reset();
                toPlain.add(written, exported);
                toSynced.add(flushed, exported);
                counts.written += sliceCounts.written;
                counts.merged += sliceCounts.merged;
            }
        };
        pass(false, fresh, freshSynced);
        if (counts.written != photos) {
            std::fprintf(stderr, "expected %ld new sidecars, got %lld\n", photos, static_cast<long long>(counts.written));
            return 1;
        }
        pass(true, merged, mergedSynced);
        if (counts.merged != photos) {
            std::fprintf(stderr, "expected %ld merges, got %lld\n", photos, static_cast<long long>(counts.merged));
            return 1;
        }
    }

    // Seconds of a whole pass: a slice's median, for every slice.
    const double sliceCount = static_cast<double>(slices.size());
    const auto each = [&](double sliceSeconds, long files) {
        return sliceSeconds * sliceCount / static_cast<double>(files) * 1e6;
    };
    const auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.front() > 0 ? v.back() / v.front() : 0.0;
    };
    std::printf("%ld photos in slices of %ld, %ld rounds (times: a slice's median, per file; ratios: the median of the "
                "slices' back-to-back pairs)\n",
                photos, perSlice, rounds);
    for (const auto& [name, toPlain, files, bytes, what] :
         {std::tuple{"new sidecars:   ", &fresh.running, photos, newBytes, ""},
          std::tuple{"merged sidecars:", &merged.running, 2 * photos, mergedBytes, " in two files a photo"}}) {
        std::printf("%s on the processor, Exporter::write %.0f us a sidecar, plain writes %.0f us a file (%zu bytes%s, "
                    "slowest slice %.1fx the fastest), ratio %.1fx\n",
                    name, each(toPlain->measuredSeconds(), photos), each(toPlain->referenceSeconds(), files), bytes, what,
                    spread(toPlain->reference), toPlain->ratio());
    }
    // Against the synced writes: the whole, and its two kinds apart.
    for (const auto& [name, toSynced, files] :
         {std::tuple{"new", &freshSynced, photos}, std::tuple{"merged", &mergedSynced, 2 * photos}}) {
        std::printf("%s sidecars against the synced writes (%.0f us a file): ratio %.2fx less the waits for a processor "
                    "(%.2fx in wall time); on the "
                    "processor %.0f us a sidecar against %.0f us, ratio %.2fx; waiting for the disk %.0f us against %.0f "
                    "us, ratio %.2fx\n",
                    name, each(toSynced->unqueued.referenceSeconds(), files), toSynced->unqueued.ratio(),
                    toSynced->wall.ratio(), each(toSynced->running.measuredSeconds(), photos),
                    each(toSynced->running.referenceSeconds(), photos), toSynced->running.ratio(),
                    each(toSynced->blocked.measuredSeconds(), photos), each(toSynced->blocked.referenceSeconds(), photos),
                    toSynced->blocked.ratio());
    }
    return 0;
}
