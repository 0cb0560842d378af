// The style preset is written by the style layer; here it is read back by the readers that use it.
#include <gtest/gtest.h>

#include "core/base/atomic_file.h"
#include "core/style/style_preset.h"
#include "core/xmp/develop_preset.h"
#include "core/xmp/xmp_test_support.h"
#include "core/xmp/xmp_xml.h"
#include "testing/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Builds a preset from 20 identical edited photos whose name is full of XML-special characters. It
// then reads the preset back three ways: as a DevelopPreset, as parsed XMP, and, when available,
// with an external metadata tool.
TEST(StylePresetReadBack, readsAsAPresetAndWithAnIndependentReader) {
    testing::TempDir tmp;
    testing::ScopedEnv env("TMPDIR", tmp.path().string());
    std::vector<CatalogPhoto> photos(20);
    for (auto& p : photos) {
        p.exposure = 0.5;
        p.temperature = 5000;
        p.edited = true;
        p.extras = SettingValues{{"Contrast2012", -12.5}, {"Vibrance", 14}, {"Dehaze", 0}};
    }
    const std::string name = "Nunți & \"Botezuri\" <2024> 'vară'";
    const fs::path file = StylePreset::build(photos, name);

    const DevelopPreset preset = DevelopPreset::load(file);
    EXPECT_EQ(preset.name(), name) << "the preset's own name, not its file's";
    const std::string text = readWholeFile(file);
    const auto document = Xmp::parse(text);
    ASSERT_TRUE(document);
    // The name must sit in crs:Name as the x-default entry of a language alternative, not only in
    // the preset object.
    const auto item = document->select_node("//*[local-name()='Description']/crs:Name/rdf:Alt/rdf:li").node();
    EXPECT_EQ(Xmp::stringValue(item), name);
    EXPECT_EQ(std::string(item.attribute("xml:lang").value()), "x-default");
    // The preset's own keys (type, name) are not settings.
    const DevelopPreset::Pairs expected = {{"ProcessVersion", "11.0"}, {"HasSettings", "True"},
                                           {"Contrast2012", "-13"},    {"Vibrance", "+14"},
                                           {"Dehaze", "0"}};
    EXPECT_EQ(preset.attributes(), expected);

    const auto program = testing::exiftoolPath();
    // Only the external-tool checks need the program; without it the assertions above have already
    // run and the test is reported as skipped.
    if (!program) GTEST_SKIP() << "exiftool is not installed";
    const auto record = testing::exiftool(*program, file);
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record.value("Name", ""), name);
    EXPECT_EQ(record.value("PresetType", ""), "Normal");
    EXPECT_EQ(record["Contrast2012"].dump(), "-13");
    // The leading plus makes the tool report Vibrance as a string, while -13 and 0 come back as
    // numbers.
    EXPECT_EQ(record["Vibrance"].dump(), "\"+14\"");  // kept as written
    EXPECT_EQ(record["Dehaze"].dump(), "0");
}

}  // namespace
}  // namespace orvane
