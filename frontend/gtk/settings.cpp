// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The view settings (scale, LCD colours), the ROM image last opened from the menu, the
// folders the link cable last used and the size of captured pictures, kept in a key file
// $XDG_CONFIG_HOME/abacore/settings.ini:
//   [view]  scale=2  lcd-colours=grey-green|classic   (a scale chosen in the menu)
//   [files] last-rom=/home/me/Ti85rom.bin
//   [link]  send-folder=/home/me/programs  receive-folder=/home/me/received
//   [capture] picture-scale=3   (of screenshots, copies and recordings, 1 to 8)
//   [timing] mode=keys|hardware  speed=calculator|2x|4x|unlimited
// A missing or unreadable file, and values out of range, give the defaults; keys of other
// groups in the file are kept when it is written again. The file is read whole, so one that is
// no regular file (a pipe, a device) or larger than a settings file can sensibly be is neither
// read nor replaced: the defaults are used, and one line on stderr says why.

#include <glib/gstdio.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "frontend/capture/picture_encoding.h"
#include "frontend/gtk/gtk_program.h"
#include "frontend/session/recent_files.h"
#include "frontend/startup/program_options.h"

ViewSettings viewSettings;

namespace {

constexpr char viewGroup[] = "view";
constexpr char filesGroup[] = "files";
constexpr char linkGroup[] = "link";
constexpr char captureGroup[] = "capture";
constexpr char timingGroup[] = "timing";

constexpr EmulationSpeed speeds[] = {EmulationSpeed::Calculator, EmulationSpeed::Double,
                                     EmulationSpeed::Quadruple, EmulationSpeed::Unlimited};

void loadString(GKeyFile* file, const char* group, const char* key, std::string& value) {
    if (gchar* text = g_key_file_get_string(file, group, key, nullptr)) {
        value = text;
        g_free(text);
    }
}

void saveString(GKeyFile* file, const char* group, const char* key, const std::string& value) {
    if (!value.empty()) g_key_file_set_string(file, group, key, value.c_str());
}

std::vector<std::string> loadList(GKeyFile* file, const char* group, const char* key) {
    std::vector<std::string> stored;
    gsize count = 0;
    if (gchar** names = g_key_file_get_string_list(file, group, key, &count, nullptr)) {
        for (gsize i = 0; i < count; ++i) stored.emplace_back(names[i]);
        g_strfreev(names);
    }
    return recentFromSettings(stored);
}

void saveList(GKeyFile* file, const char* group, const char* key,
              const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::vector<const gchar*> pointers;
    for (const std::string& name : names) pointers.push_back(name.c_str());
    g_key_file_set_string_list(file, group, key, pointers.data(), pointers.size());
}

std::string settingsFolder() {
    gchar* folder = g_build_filename(g_get_user_config_dir(), "abacore", nullptr);
    std::string name = folder;
    g_free(folder);
    return name;
}

std::string settingsFileName() {
    gchar* file = g_build_filename(settingsFolder().c_str(), "settings.ini", nullptr);
    std::string name = file;
    g_free(file);
    return name;
}

constexpr goffset maxSettingsSize = goffset(1) << 20;

// Why the settings file may not be read (a link is followed), or empty: it can be, or it does
// not exist (the key file reports any other failure).
std::string unusableSettings(const std::string& name) {
    GStatBuf info;
    if (g_stat(name.c_str(), &info) != 0) return "";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (info.st_size > maxSettingsSize)
        return "it has " + std::to_string(info.st_size) + " bytes, more than the " +
               std::to_string(maxSettingsSize) + " a settings file may have";
    return "";
}

}  // namespace

const char* lcdColoursName(LcdScheme colours) {
    return colours == LcdScheme::Classic ? "classic" : "grey-green";
}

const char* timingName(TimingMode timing) {
    return timing == TimingMode::Hardware ? "hardware" : "keys";
}

const char* speedName(EmulationSpeed speed) {
    switch (speed) {
    case EmulationSpeed::Double: return "2x";
    case EmulationSpeed::Quadruple: return "4x";
    case EmulationSpeed::Unlimited: return "unlimited";
    case EmulationSpeed::Calculator: break;
    }
    return "calculator";
}

void loadSettings() {
    if (std::string why = unusableSettings(settingsFileName()); !why.empty()) {
        std::fprintf(stderr, "abacore: the settings in %s are not used: %s\n",
                     settingsFileName().c_str(), why.c_str());
        return;
    }
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    if (!g_key_file_load_from_file(file, settingsFileName().c_str(), G_KEY_FILE_KEEP_COMMENTS,
                                   &error)) {
        if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT))
            std::fprintf(stderr, "abacore: the settings in %s are not used: %s\n",
                         settingsFileName().c_str(), error->message);
        g_clear_error(&error);
        g_key_file_free(file);
        return;
    }
    gint scale = g_key_file_get_integer(file, viewGroup, "scale", nullptr);
    if (scale >= 1 && scale <= gint(maxWindowScale))
        viewSettings.scale = viewSettings.chosenScale = uint32_t(scale);
    if (gchar* colours = g_key_file_get_string(file, viewGroup, "lcd-colours", nullptr)) {
        if (g_strcmp0(colours, lcdColoursName(LcdScheme::Classic)) == 0)
            viewSettings.colours = LcdScheme::Classic;
        g_free(colours);
    }
    gint pictureScale = g_key_file_get_integer(file, captureGroup, "picture-scale", nullptr);
    if (pictureScale >= gint(minPictureScale) && pictureScale <= gint(maxPictureScale))
        viewSettings.pictureScale = uint32_t(pictureScale);
    loadString(file, filesGroup, "last-rom", viewSettings.lastRom);
    viewSettings.recentRoms = loadList(file, filesGroup, "recent-roms");
    viewSettings.recentStates = loadList(file, filesGroup, "recent-states");
    loadString(file, linkGroup, "send-folder", viewSettings.sendFolder);
    loadString(file, linkGroup, "receive-folder", viewSettings.receiveFolder);
    std::string text;
    loadString(file, timingGroup, "mode", text);
    if (text == timingName(TimingMode::Hardware)) viewSettings.timing = TimingMode::Hardware;
    text.clear();
    loadString(file, timingGroup, "speed", text);
    for (EmulationSpeed speed : speeds)
        if (text == speedName(speed)) viewSettings.speed = speed;
    g_key_file_free(file);
}

void saveSettings() {
    std::string name = settingsFileName();
    if (std::string why = unusableSettings(name); !why.empty()) {
        std::fprintf(stderr, "abacore: the settings are not saved to %s: %s\n", name.c_str(),
                     why.c_str());
        return;
    }
    GKeyFile* file = g_key_file_new();
    g_key_file_load_from_file(file, name.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    if (viewSettings.chosenScale)
        g_key_file_set_integer(file, viewGroup, "scale", gint(viewSettings.chosenScale));
    g_key_file_set_string(file, viewGroup, "lcd-colours", lcdColoursName(viewSettings.colours));
    g_key_file_set_integer(file, captureGroup, "picture-scale", gint(viewSettings.pictureScale));
    saveString(file, filesGroup, "last-rom", viewSettings.lastRom);
    saveList(file, filesGroup, "recent-roms", viewSettings.recentRoms);
    saveList(file, filesGroup, "recent-states", viewSettings.recentStates);
    saveString(file, linkGroup, "send-folder", viewSettings.sendFolder);
    saveString(file, linkGroup, "receive-folder", viewSettings.receiveFolder);
    g_key_file_set_string(file, timingGroup, "mode", timingName(viewSettings.timing));
    g_key_file_set_string(file, timingGroup, "speed", speedName(viewSettings.speed));
    GError* error = nullptr;
    if (g_mkdir_with_parents(settingsFolder().c_str(), 0700) != 0 ||
        !g_key_file_save_to_file(file, name.c_str(), &error)) {
        std::fprintf(stderr, "abacore: the settings could not be saved to %s: %s\n", name.c_str(),
                     error ? error->message : g_strerror(errno));
        g_clear_error(&error);
    }
    g_key_file_free(file);
}
