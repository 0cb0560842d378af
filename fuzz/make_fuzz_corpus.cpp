// Writes the seed inputs of every fuzz target into <folder>/<target>/: DNG files of each kind the
// readers meet, a small catalog and history steps, settings texts, presets and sidecars, stored JSON
// records, a profile package and its files, a signed application folder and its manifest, and settings
// files. All of it is made here from the test-support writers, so the seeds need nothing from outside;
// the one exception is Debian's camera raw file, a whole file of ordinary size for the raw readers,
// added when its package is installed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings/settings_file.h"
#include "core/base/defaults.h"
#include "core/base/strict_json.h"
#include "core/catalog/catalog_records.h"
#include "core/photo/as_shot_wb.h"
#include "core/masks/teeth_mask.h"
#include "core/store/project.h"
#include "core/style/compiled_model.h"
#include "core/style/model.h"
#include "core/style/model_storage.h"
#include "core/style/profile.h"
#include "core/style/profile_package.h"
#include "core/update/code_signature.h"
#include "core/xmp/develop_preset.h"
#include "fuzz/fuzz_support.h"
#include "testing/catalog_builder.h"
#include "testing/debian_raw.h"
#include "testing/dng_writer.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/update_fixtures.h"
#include "testing/update_pki.h"

namespace fs = std::filesystem;
using namespace orvane;

namespace {

// main sets this before any writer runs, and every seed lands in root/target/name.
fs::path root;

// Creates the target's folders, including any in name, and replaces an existing file, so running
// again over an old corpus overwrites its seeds.
void put(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path file = root / target / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The range constructor copies every byte, NULs included.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Binary mode returns archives and DNGs byte for byte.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
const std::string kCrs = "http://ns.adobe.com/camera-raw-settings/1.0/";

// Builds the smallest packet a preset reader walks: x:xmpmeta, rdf:RDF, and one rdf:Description
// declaring crs. attributes goes after a space inside the Description's start tag, so it must be
// attribute text; children go between its tags.
std::string preset(const std::string& attributes, const std::string& children) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"" + kRdf +
           "\"><rdf:Description rdf:about=\"\" xmlns:crs=\"" + kCrs + "\" " + attributes + ">" + children +
           "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// Every variant starts from the same 32 by 24 mosaic, so the seeds differ only in the feature
// under test: a preview, calibration and analog balance, or a smart preview.
void dngs() {
    testing::DngSpec small;
    small.width = 32;
    small.height = 24;
    testing::DngSpec withPreview = small;
    withPreview.preview = testing::DngPreview{};
    withPreview.preview->width = 40;
    withPreview.preview->height = 30;
    testing::DngSpec converted = small;
    converted.illuminant1 = 17;
    converted.colorMatrix2 = testing::defaultColorMatrix();
    converted.cameraCalibration1 = testing::Matrix3d{{{1.1, 0, 0}, {0, 1, 0}, {0, 0, 0.9}}};
    converted.cameraCalibration2 = converted.cameraCalibration1;
    converted.analogBalance = std::array<double, 3>{1.05, 1, 0.95};
    testing::SmartPreviewSpec preview;
    preview.width = 64;
    preview.height = 48;
    testing::SmartPreviewSpec whiteXY = preview;
    // Replaces the as-shot neutral with white xy, so readers meet the other form of the as-shot
    // white.
    whiteXY.asShotNeutral.reset();
    whiteXY.asShotWhiteXY = std::array<double, 2>{0.3457, 0.3585};
    testing::SmartPreviewSpec opcodes = preview;
    // Two opcodes with zero-filled payloads of 12 and 40 bytes.
    opcodes.opcodeList2 = testing::dngOpcodeList({{9, std::vector<std::uint8_t>(12, 0)}, {8, std::vector<std::uint8_t>(40, 0)}});
    // Both targets get identical DNG seeds.
    for (const std::string target : {"dng_header", "raw"}) {
        put(target, "bayer.dng", text(testing::dngBytes(small)));
        put(target, "bayer-preview.dng", text(testing::dngBytes(withPreview)));
        put(target, "converted.dng", text(testing::dngBytes(converted)));
        put(target, "smart-preview.dng", text(testing::smartPreviewBytes(preview)));
        put(target, "smart-preview-xy.dng", text(testing::smartPreviewBytes(whiteXY)));
        put(target, "smart-preview-opcodes.dng", text(testing::smartPreviewBytes(opcodes)));
    }
    const testing::TempDir unpacked;
    // Added only when the helper finds the file, so the corpus still builds without it.
    if (const auto cr2 = testing::debianCameraRaw(unpacked)) put("raw", "camera.cr2", fileText(*cr2));
}

void catalogs() {
    // Built in a scratch folder beneath root, copied into the target, then removed, so no build
    // leftovers remain among the seeds.
    const fs::path file = root / "catalog-build" / "seed.lrcat";
    fs::create_directories(file.parent_path());
    {
        testing::CatalogBuilder b(file);
        testing::CatalogBuilder::Photo p;
        p.settings = testing::realisticDevelopText(1, 1500);
        p.captureTime = "2024-05-01T10:00:00";
        b.photo(p);
        // The second photo reuses p, so it keeps the first one's capture time while its name,
        // extension, format and settings change.
        p.baseName = "IMG_0002";
        p.extension = "DNG";
        p.fileFormat = "DNG";
        p.settings = testing::DevelopText().number("Exposure2012", 0.5).text("WhiteBalance", "As Shot").str();
        b.photo(p);
        b.close();
    }
    std::ifstream in(file, std::ios::binary);
    put("catalog", "seed.lrcat", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    fs::remove_all(file.parent_path());

    put("catalog_history", "realistic", testing::compressHistoryText(testing::realisticDevelopText(2, 1500)));
    put("catalog_history", "short", testing::compressHistoryText("s = { Exposure2012 = 0.5 }"));
    // Non-ASCII letters inside a quoted string, passed through compression.
    put("catalog_history", "latin", testing::compressHistoryText("s = { Title = \"Nuntă în grădină\" }"));

    // The catalog's settings reader and the writer's own parse, merge and split take the same texts.
    for (const std::string target : {"catalog_settings", "settings_text"}) {
        put(target, "realistic.lua", testing::realisticDevelopText(7, 3000));
        put(target, "plain.lua", testing::realisticDevelopText(8, 800, false));
        put(target, "grey.lua",
            testing::DevelopText()
                .number("Temperature", 5200)
                .boolean("ConvertToGrayscale", true)
                .text("WhiteBalance", "Custom")
                .curve("ToneCurvePV2012", {0, 0, 128, 140, 255, 255})
                .str());
    }
}

void xmps() {
    const std::string mask =
        "<crs:MaskGroupBasedCorrections><rdf:Seq><rdf:li><rdf:Description crs:What=\"Correction\" "
        "crs:CorrectionName=\"Manual\"><crs:CorrectionMasks><rdf:Seq><rdf:li><rdf:Description "
        "crs:What=\"Mask/Aggregate\"/></rdf:li></rdf:Seq></crs:CorrectionMasks></rdf:Description></rdf:li>"
        "</rdf:Seq></crs:MaskGroupBasedCorrections>";
    // Signed decimal numbers, a tone curve sequence, a language alternative and the mask group,
    // with whitespace text between them.
    const std::string rich = preset(
        "crs:Version=\"15.4\" crs:Exposure2012=\"+0.50\" crs:Sharpness=\"40\" crs:AsShotTemperature=\"6000\"",
        "\n <crs:ToneCurvePV2012><rdf:Seq><rdf:li>0, 0</rdf:li><rdf:li>128, 140</rdf:li></rdf:Seq>"
        "</crs:ToneCurvePV2012>\n <crs:Name><rdf:Alt><rdf:li xml:lang=\"x-default\">Cald</rdf:li></rdf:Alt></crs:Name>\n" +
            mask + "\n");
    // Wraps the packet in xpacket processing instructions carrying a byte-order mark, declares a
    // further namespace, and holds a comment and indentation.
    const std::string foreign =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"" + kRdf + "\">\n  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
        "    xmlns:crs=\"" + kCrs + "\" xmp:Rating=\"3\" crs:Exposure2012=\"+1.00\" crs:Tint=\"+3\">\n   <!-- c -->\n" +
        mask + "\n  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    const DevelopPreset richPreset = DevelopPreset::parse(rich, "rich.xmp");
    // The sidecar this program writes from the parsed rich preset, so the merge target also meets
    // its own output.
    const std::string ours = richPreset.sidecar(0.3, 5100, 2.0, {}, {}, nullptr, {});

    put("develop_preset", "neutral.xmp", DevelopPreset::neutralXMP());
    put("develop_preset", "rich.xmp", rich);
    put("develop_preset", "foreign.xmp", foreign);
    put("xmp_merge", "foreign.xmp", foreign);
    put("xmp_merge", "ours.xmp", ours);
    // Two documents in one input, separated by a single NUL byte.
    put("xmp_merge", "rich-into-foreign.xmp", rich + std::string(1, '\0') + foreign);
    put("xmp_merge", "rich-into-ours.xmp", rich + std::string(1, '\0') + ours);
}

void records() {
    Project project;
    project.id = Uuid::random();
    project.profileID = Uuid::random();
    project.name = "Nuntă";
    project.folder = "/Photos/2024";
    project.exportedAt = std::chrono::system_clock::now();
    PhotoItem done("/Photos/2024/IMG_0001.CR3");
    done.status = PhotoItem::Status::done;
    done.exposure = 0.5;
    done.temperature = 5200;
    done.extras = std::map<std::string, double>{{"Contrast2012", 12}};
    done.teeth = std::vector<TeethRegion>{TeethRegion{}};
    PhotoItem failed("/Photos/2024/IMG_0002.CR3");
    failed.status = PhotoItem::Status::failed;
    failed.error = "LibRaw -2: fișier";
    // One finished photo with optional fields filled and one failed photo with its error text, so
    // both statuses and the optional values are encoded.
    project.photos = {done, failed};
    // The first byte chooses the record type: 0 project, 1 training catalog, 2 compiled model
    // info, 3 as-shot white balance. The JSON follows it.
    put("strict_json", "project.json", std::string(1, '\0') + json::dump(json::encode(project)));
    put("strict_json", "catalog.json", std::string(1, '\1') + json::dump(json::encode(TrainingCatalog{})));
    put("strict_json", "model.json", std::string(1, '\2') + json::dump(json::encode(CompiledModelInfo{})));
    put("strict_json", "as-shot.json", std::string(1, '\3') + json::dump(json::encode(AsShotWB{5200, -3})));
}

// A package's files after unzipping (profile.json, models.json, model.json, model.ubj), and whole
// packages: the profile's folder with its models, flat and in a generation, packed as an export packs it.
void profiles() {
    const fs::path work = root / "profile-build";
    Profile p;
    p.id = Uuid::random();
    p.name = "Nuntă";
    p.presetName = "Cald";
    p.built = std::chrono::system_clock::now();
    p.samples = 240;
    p.engine = "preview";
    // record and selector are encoded once and shared by every seed of both models; the selector
    // holds the fixed generation id used below.
    const std::string record = json::dump(json::encode(p));
    const std::string selector = json::dump(json::encode(ModelStorage::Selection{*Uuid::parse("AAAAAAAA-0000-4000-8000-000000000001")}));
    testing::writeConstantModel(work, "constant", 0.25f);
    testing::writeStepModel(work, "step", 3, -0.5f, 0.5f);
    for (const std::string model : {"constant", "step"}) {
        const fs::path compiled = work / Model::compiledName(model);
        const std::string info = fileText(compiled / CompiledModel::infoFile);
        const std::string booster = fileText(compiled / CompiledModel::boosterFile);
        // Parts joined with joinParts, in the form fuzz::parts splits: record, selector, info,
        // booster. The flat form leaves the selector empty.
        put("profile_contents", model + "-flat", fuzz::joinParts({record, "", info, booster}));
        put("profile_contents", model + "-generation", fuzz::joinParts({record, selector, info, booster}));

        const fs::path folder = work / (model + "-package") / "Nuntă";
        testing::writeText(folder / "profile.json", record);
        testing::writeText(folder / "preset.xmp", DevelopPreset::neutralXMP());
        testing::writeText(folder / ModelStorage::selectorFile, selector);
        // Named by the same id the selector holds, so the selector points at this generation.
        const fs::path generation = folder / ModelStorage::generationsFolder / "AAAAAAAA-0000-4000-8000-000000000001";
        for (const fs::path& models : {folder, generation}) {
            fs::create_directories(models);
            // The compiled model is stored under the exposure model's name in both places,
            // whatever the source model was called.
            fs::copy(compiled, models / Model::compiledName(Model::exposureName), fs::copy_options::recursive);
        }
        const fs::path package = work / (model + ".zip");
        ProfilePackage::pack(folder, package);
        put("profile_package", model + ".zip", fileText(package));
    }
    fs::remove_all(work);
}

// A signed application folder with the root that trusts it.
void signatures() {
    const fs::path folder = root / "signature-build" / "Vendrel.app";
    const auto pki = testing::makeTestPki();
    const std::string program = "#!/bin/sh\nexit 0\n";
    fuzz::writeFile(folder / "Contents/bin/vendrel", program);
    // 0755 makes the script executable before it is signed.
    fs::permissions(folder / "Contents/bin/vendrel", fs::perms(0755));
    CodeSignature::sign(folder, "ro.vendrel.app", "1.0", "Contents/bin/vendrel", pki.team.keyPem, pki.team.chainPem);
    const std::string manifest = fileText(folder / CodeSignature::manifestPath);
    // Four parts: the trusting root certificate, the manifest, the signature, and the program
    // itself.
    put("code_signature", "signed",
        fuzz::joinParts({pki.rootPem, manifest, fileText(folder / CodeSignature::signaturePath), program}));
    put("update_manifest", "one-program.json", manifest);
    fs::remove_all(folder.parent_path());
}

// Update releases: a signed application folder in a zip archive, and one with an executable program.
void updateArchives() {
    const fs::path work = root / "update-archive-build";
    const fs::path folder = work / "Vendrel.app";
    // A second signed folder, with a version carrying a build suffix, whose manifest becomes
    // another manifest seed.
    testing::makeAppFolder(folder, testing::makeTestPki().team, "1.1+7", work / "marker");
    put("update_manifest", "application.json", fileText(folder / CodeSignature::manifestPath));
    testing::writeZip(work / "release.zip", testing::entriesOf(folder));
    put("update_archive", "signed-release.zip", fileText(work / "release.zip"));
    // Unix modes: a directory and an executable regular file, both rwxr-xr-x.
    testing::writeZip(work / "small.zip", {{"X.app/", "", 040755}, {"X.app/Contents/bin/x", "#!/bin/sh\n", 0100755}});
    put("update_archive", "small.zip", fileText(work / "small.zip"));
    fs::remove_all(work);
}

// Settings files as the settings page exports them: every setting at the value its readers assume,
// and one of a user who changed most of them.
void settingsFiles() {
    FileDefaults usual;
    for (const auto& entry : DefaultsKeys::settings())
        usual.set(entry.key, entry.whenAbsent.is_null() ? Json(20) : entry.whenAbsent);
    put("settings_file", "every-setting.json", settings::exportSettings(usual));
    FileDefaults changed;
    changed.set("appearance", "dark");
    changed.set("style", "flat");
    changed.set("accentIndex", 5);
    changed.set("backupKeep", 10);
    changed.set("backupLimitGB", 0);
    changed.set("lightroomPath", "/bin/sh");  // a program every machine has: the import checks it exists
    changed.set("updateFeed", "https://actualizari.example/feed.json");
    changed.set("cardTransparency.dark", 0.35);
    changed.set("workers", 6);
    changed.set("option.teeth.amount", 55.5);
    changed.set("option.crop.mode", "ratio");
    changed.set("option.crop.ratio", "4:5");
    // The language is set through its own setter rather than set.
    settings::setAppLanguage(changed, "en");
    put("settings_file", "changed.json", settings::exportSettings(changed));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus <folder>\n");
        // Exit status 2 marks a wrong argument count.
        return 2;
    }
    root = argv[1];
    // The writers don't depend on one another, but all of them need root set first.
    dngs();
    catalogs();
    xmps();
    records();
    profiles();
    signatures();
    updateArchives();
    settingsFiles();
    return 0;
}
