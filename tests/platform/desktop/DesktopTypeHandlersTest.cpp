/*
 * Checks which desktop entries are reported as able to open KML files, using a made-up set of XDG
 * folders. SetUp points the XDG variables into a fresh temporary folder, the test body writes the
 * files of one case there, and desktopHandlersForType() is then asked for the one type. The result
 * is compared as an ordered list of entry names, so both the choice and the order count. TearDown
 * puts the environment back for the tests that follow in the same process.
 */
#include "platform/desktop/DesktopTypeHandlers.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

const QString kml = QStringLiteral("application/vnd.google-earth.kml+xml");

// Files below the test's folder: "user/..." is the operator's data folder,
// "system/..." the system's, "config/..." the operator's configuration.
using Files = std::vector<std::pair<QString, QByteArray>>;

struct HandlerCase
{
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char *name;
    Files files;
    QStringList expected;
};

// KML is the second of two types, so the lookup has to split the list. The text ends with a
// newline inside the main group, which lets a case append "Hidden=true" to it.
const QByteArray globe = "[Desktop Entry]\nType=Application\nName=Globe\nExec=globe %f\n"
                         "MimeType=image/png;application/vnd.google-earth.kml+xml;\n";
// Does not declare KML: it can appear in a result only when a mimeapps.list names it.
const QByteArray editor = "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %f\nMimeType=text/plain;\n";

class DesktopTypeHandlersTest : public ::testing::TestWithParam<HandlerCase>
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("type-handlers"));
        // Read before anything is changed, since TearDown restores exactly these values.
        for (const char *name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/user")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(folder + QStringLiteral("/system")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
        // With the other three folders, this keeps the machine's own entries and mimeapps.list out
        // of the result.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(folder + QStringLiteral("/etc")));
        // Makes "test-mimeapps.list" the list meant for the current desktop: its prefix is this
        // name in lower case.
        qputenv("XDG_CURRENT_DESKTOP", "Test");
    }
    void TearDown() override
    {
        for (const auto &[name, value] : saved)
            qputenv(name, value);
    }

    void write(const QString &relativePath, const QByteArray &content)
    {
        const QString path = folder + QLatin1Char('/') + relativePath;
        // Creates the missing parents first, such as user/applications/maps. A failed ASSERT
        // leaves only this helper; the test itself runs on with the failure recorded.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString folder;
    // The names point to string literals, so they are still valid in TearDown.
    std::vector<std::pair<const char *, QByteArray>> saved;
};

TEST_P(DesktopTypeHandlersTest, FindsWhatXdgOpenWouldUse)
{
    // The files have to be in place before the lookup, and SetUp has already redirected the
    // folders by now.
    for (const auto &[path, content] : GetParam().files)
        write(path, content);
    EXPECT_EQ(desktopHandlersForType(kml), GetParam().expected);
}

// Each case pins one rule. An entry's name comes from its path below "applications", so
// maps/globe.desktop becomes "maps-globe.desktop". An operator's entry replaces a system one of
// the same name, even if it only says Hidden. A mimeapps.list can add or remove an entry, or put a
// default in front: editor.desktop, named as the default, comes before globe.desktop, which merely
// declares the type. A name with no installed entry behind it is dropped. The lambda at the end
// uses the case's name instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopTypeHandlersTest,
    ::testing::Values(
        HandlerCase{"nothing_installed", {}, {}},
        HandlerCase{"only_other_types", {{"system/applications/editor.desktop", editor}}, {}},
        HandlerCase{"declared_by_a_system_entry",
                    {{"system/applications/editor.desktop", editor}, {"system/applications/globe.desktop", globe}},
                    {"globe.desktop"}},
        HandlerCase{"entry_in_a_subfolder_is_named_with_a_dash",
                    {{"user/applications/maps/globe.desktop", globe}},
                    {"maps-globe.desktop"}},
        HandlerCase{"type_named_in_another_case",
                    {{"system/applications/globe.desktop",
                      "[Desktop Entry]\nType=Application\nMimeType=Application/VND.Google-Earth.KML+XML\n"}},
                    {"globe.desktop"}},
        HandlerCase{"hidden_entry_opens_nothing",
                    {{"system/applications/globe.desktop", globe + "Hidden=true\n"}},
                    {}},
        HandlerCase{"operator_hid_the_system_entry",
                    {{"system/applications/globe.desktop", globe},
                     {"user/applications/globe.desktop", "[Desktop Entry]\nHidden=true\n"}},
                    {}},
        HandlerCase{"type_in_another_group_does_not_count",
                    {{"system/applications/globe.desktop",
                      "[Desktop Entry]\nType=Application\n[Desktop Action x]\n"
                      "MimeType=application/vnd.google-earth.kml+xml;\n"}},
                    {}},
        HandlerCase{"association_removed_by_the_operator",
                    {{"system/applications/globe.desktop", globe},
                     {"config/mimeapps.list",
                      "[Removed Associations]\napplication/vnd.google-earth.kml+xml=globe.desktop;\n"}},
                    {}},
        HandlerCase{"association_added_by_the_operator",
                    {{"system/applications/editor.desktop", editor},
                     {"config/mimeapps.list",
                      "[Added Associations]\napplication/vnd.google-earth.kml+xml=editor.desktop;\n"}},
                    {"editor.desktop"}},
        HandlerCase{"desktop_default_comes_first",
                    {{"system/applications/editor.desktop", editor},
                     {"system/applications/globe.desktop", globe},
                     {"etc/test-mimeapps.list",
                      "[Default Applications]\napplication/vnd.google-earth.kml+xml=editor.desktop\n"}},
                    {"editor.desktop", "globe.desktop"}},
        HandlerCase{"default_that_is_not_installed",
                    {{"config/mimeapps.list",
                      "[Default Applications]\napplication/vnd.google-earth.kml+xml=gone.desktop\n"}},
                    {}}),
    [](const ::testing::TestParamInfo<HandlerCase> &info) { return std::string(info.param.name); });

} // namespace
