// The view settings (scale, LCD colours) and the ROM image last opened from the menu, kept in
// a key file $XDG_CONFIG_HOME/abacore/settings.ini:
//   [view]  scale=2  lcd-colours=grey-green|classic   (a scale chosen in the menu)
//   [files] last-rom=/home/me/Ti85rom.bin
// A missing or unreadable file, and values out of range, give the defaults; keys of other
// groups in the file are kept when it is written again.

#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>

#include "frontend/gtk/gtk_program.h"
#include "frontend/program_options.h"

ViewSettings viewSettings;

namespace {

constexpr char viewGroup[] = "view";
constexpr char filesGroup[] = "files";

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

}  // namespace

const char* lcdColoursName(LcdColours colours) {
    return colours == LcdColours::Classic ? "classic" : "grey-green";
}

void loadSettings() {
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
        if (g_strcmp0(colours, lcdColoursName(LcdColours::Classic)) == 0)
            viewSettings.colours = LcdColours::Classic;
        g_free(colours);
    }
    if (gchar* rom = g_key_file_get_string(file, filesGroup, "last-rom", nullptr)) {
        viewSettings.lastRom = rom;
        g_free(rom);
    }
    g_key_file_free(file);
}

void saveSettings() {
    GKeyFile* file = g_key_file_new();
    std::string name = settingsFileName();
    g_key_file_load_from_file(file, name.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    if (viewSettings.chosenScale)
        g_key_file_set_integer(file, viewGroup, "scale", gint(viewSettings.chosenScale));
    g_key_file_set_string(file, viewGroup, "lcd-colours", lcdColoursName(viewSettings.colours));
    if (!viewSettings.lastRom.empty())
        g_key_file_set_string(file, filesGroup, "last-rom", viewSettings.lastRom.c_str());
    GError* error = nullptr;
    if (g_mkdir_with_parents(settingsFolder().c_str(), 0700) != 0 ||
        !g_key_file_save_to_file(file, name.c_str(), &error)) {
        std::fprintf(stderr, "abacore: the settings could not be saved to %s: %s\n", name.c_str(),
                     error ? error->message : g_strerror(errno));
        g_clear_error(&error);
    }
    g_key_file_free(file);
}
