/*
 * Packs a profile's folder into a zip archive and installs such an archive as a new profile.
 * Export copies the profile folder into a staging subfolder of a temporary work folder, writes a
 * fresh record there without catalog ids, and zips the staging folder so that it becomes the
 * archive's single top folder. Import extracts into its own work folder, picks the first sorted
 * subfolder that holds a record, requires the preset file and loadable compiled models, then
 * copies that folder into place under a new id. A scope guard removes each work folder however the
 * operation ends, and package failures surface as PackageError.
 */
#include "core/style/profile_package.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/base/ui_text.h"
#include "core/base/uuid.h"
#include "core/base/zip_extract.h"
#include "core/store/store.h"
#include "core/style/compiled_model.h"
#include "core/style/model.h"
#include "core/style/model_storage.h"
#include "core/style/profile.h"

namespace orvane {

namespace fs = std::filesystem;

// The code picks the message: archiveFailed gets its own text, and any other code gets the
// not-a-profile text.
PackageError::PackageError(Code code)
    : std::runtime_error(code == Code::archiveFailed ? ORVANE_TEXT("Arhivarea a eșuat.")
                                                     : ORVANE_TEXT("Fișierul nu este un profil Vendrel.")),
      code_(code) {}

namespace {

// readUnpacked recognises a profile folder by this file, and export writes it anew instead of
// copying it.
constexpr const char* recordFile = "profile.json";
constexpr const char* presetFile = "preset.xmp";
// Appended once, only when the packaged name is already in use.
constexpr const char* importedSuffix = " (importat)";

// Marked noreturn, so callers can use these as the last step of a failing branch without a return
// value.
[[noreturn]] void archiveFailed() { throw PackageError(PackageError::Code::archiveFailed); }
[[noreturn]] void notAProfile() { throw PackageError(PackageError::Code::notAProfile); }

// Removes a working folder when the operation ends, however it ends.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(fs::path folder) : folder_(std::move(folder)) {}
    // The error_code overload keeps the destructor from throwing, since a throw during stack
    // unwinding would end the program.
    ~RemovedAtEnd() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Copying is deleted so that the folder is removed exactly once.
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    fs::path folder_;
};

fs::path newWorkFolder() {
    // A random name keeps operations that run at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / Uuid::random().text();
    fs::create_directories(folder);
    return folder;
}

struct ArchiveCloser {
    // zip_discard closes without writing anything, so an exception in pack leaves the destination
    // as it was.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Every entry below `folder`, parents before children, in a fixed order.
std::vector<fs::path> treeOf(const fs::path& folder) {
    std::vector<fs::path> out;
    // recursive_directory_iterator promises no order, hence the sort below.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every compiled model the package holds, in whatever generation, loads: its booster file passes the
// check before XGBoost reads it, and then answers once. A model from outside that fails here would
// fail (or worse) at every later photo.
void requireLoadableModels(const fs::path& folder) {
    try {
        std::error_code ec;
        // The selection file is optional, but when present the generation it names must have its
        // folder.
        if (fs::exists(folder / ModelStorage::selectorFile, ec)) {
            const auto selected = Store::load<ModelStorage::Selection>(folder / ModelStorage::selectorFile);
            if (!fs::is_directory(folder / ModelStorage::generationsFolder / selected.generation.text(), ec))
                notAProfile();
        }
        // Every folder carrying the compiled suffix counts as one model. It is loaded only to
        // prove that it loads, and the result is dropped.
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            if (!it->is_directory() || it->path().extension() != Model::compiledSuffix) continue;
            (void)CompiledModel::load(it->path());
            // The model's own contents are not walked, so no folder nested inside a model is
            // loaded as a separate model.
            it.disable_recursion_pending();
        }
    } catch (const std::exception&) {
        notAProfile();
    }
}

}  // namespace

namespace ProfilePackage {

// Trace for "../a/b": slashes become dashes, giving "..-a-b"; the two leading dots are erased,
// leaving "-a-b". A name made only of dots, such as "...", is erased to nothing and becomes
// "profil".
std::string folderName(const std::string& profileName) {
    std::string out;
    out.reserve(profileName.size());
    for (const char c : profileName) out += (c == '/' || c == '\0') ? '-' : c;
    // No hidden folder, and never "." or "..".
    out.erase(0, out.find_first_not_of('.') == std::string::npos ? out.size() : out.find_first_not_of('.'));
    return out.empty() ? "profil" : out;
}

bool safeEntryName(std::string_view name) { return ZipExtract::safeEntryName(name); }

// Entry names are relative to the folder's parent. For /tmp/w/Stil/preset.xmp the name is
// "Stil/preset.xmp", and the folder itself leads the list so the top directory gets its own entry.
void pack(const fs::path& folder, const fs::path& archive) {
    int error = 0;
    Archive z(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!z) archiveFailed();
    const fs::path base = folder.parent_path();
    std::vector<fs::path> paths{folder};
    const auto below = treeOf(folder);
    paths.insert(paths.end(), below.begin(), below.end());
    for (const auto& path : paths) {
        const std::string name = path.lexically_relative(base).generic_string();
        if (fs::is_directory(path)) {
            if (zip_dir_add(z.get(), name.c_str(), ZIP_FL_ENC_UTF_8) < 0) archiveFailed();
            continue;
        }
        // libzip reads a file source's data when the archive is closed, so each file must stay on
        // disk until zip_close.
        zip_source_t* source = zip_source_file(z.get(), path.c_str(), 0, -1);
        if (!source) archiveFailed();
        // On failure the source still belongs to the caller. Once it is added, the archive owns
        // it.
        if (zip_file_add(z.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            archiveFailed();
        }
    }
    // The new file is written beside the destination and moved over it only when complete.
    if (zip_close(z.get()) != 0) archiveFailed();
    // A successful zip_close frees the handle, so ownership is dropped here so the deleter does
    // not discard it a second time.
    z.release();
}

UnpackedProfile readUnpacked(const fs::path& unpacked) {
    // The listing order is the file system's; sorted, the choice among several profiles is repeatable.
    std::vector<fs::path> candidates = Store::entries(unpacked);
    std::sort(candidates.begin(), candidates.end());
    const auto found = std::find_if(candidates.begin(), candidates.end(), [](const fs::path& e) {
        std::error_code ec;
        return fs::is_directory(e, ec) && fs::is_regular_file(e / recordFile, ec);
    });
    if (found == candidates.end()) notAProfile();
    // The chosen folder is the first in path order, e.g. "A" before "B".
    UnpackedProfile out{*found, Store::load<Profile>(*found / recordFile)};
    std::error_code ec;
    if (!fs::is_regular_file(out.folder / presetFile, ec)) notAProfile();
    requireLoadableModels(out.folder);
    return out;
}

void unpack(const fs::path& archive, const fs::path& into) {
    try {
        // Entry-count and size limits apply while extracting. A refusal means the content is not
        // acceptable, and every other extraction error counts as an archive failure.
        ZipExtract::extract(archive, into, ZipExtract::Options{maxEntries, maxUnpackedBytes, false});
    } catch (const ZipExtract::Error& e) {
        if (e.kind() == ZipExtract::Error::Kind::refused) notAProfile();
        archiveFailed();
    }
}

}  // namespace ProfilePackage

void Profile::exportPackage(const fs::path& destination) const {
    const fs::path work = newWorkFolder();
    RemovedAtEnd cleanup(work);
    const fs::path staging = work / ProfilePackage::folderName(name);
    fs::create_directories(staging);

    for (const auto& entry : fs::directory_iterator(dir())) {
        if (entry.path().filename() == recordFile) continue;
        fs::copy(entry.path(), staging / entry.path().filename(), fs::copy_options::recursive);
    }
    // The package carries no catalog ids, while the profile on disk keeps its own.
    Profile packaged = *this;
    packaged.catalogIDs.clear();
    Store::save(packaged, staging / recordFile);

    // Packing happens while the work folder still exists, because the file sources are read only
    // when the archive is closed.
    ProfilePackage::pack(staging, destination);
}

Profile Profile::importPackage(const fs::path& package, const std::set<std::string>& existingNames) {
    const fs::path work = newWorkFolder();
    RemovedAtEnd cleanup(work);
    ProfilePackage::unpack(package, work);
    const auto [folder, packaged] = ProfilePackage::readUnpacked(work);

    Profile p;
    // A new id means the installed copy never shares an id with the profile that was packaged.
    p.id = Uuid::random();
    // With "Nunți" already present, the import is named "Nunți (importat)".
    p.name = existingNames.count(packaged.name) ? packaged.name + importedSuffix : packaged.name;
    p.presetName = packaged.presetName;
    p.built = packaged.built;
    p.samples = packaged.samples;
    p.evaluation = packaged.evaluation;
    // They describe the models that come along.
    p.kind = packaged.kind;
    p.engine = packaged.engine;
    p.predictedExtras = packaged.predictedExtras;

    fs::create_directories(Store::profiles());
    try {
        // The copy brings along the preset and the model folders, and save runs only after the
        // copy succeeds.
        fs::copy(folder, p.dir(), fs::copy_options::recursive);
        p.save();
    } catch (...) {
        // A half-installed folder would list under the package's own id.
        std::error_code ec;
        fs::remove_all(p.dir(), ec);
        // The original error is rethrown once the partial folder is gone.
        throw;
    }
    return p;
}

}  // namespace orvane
