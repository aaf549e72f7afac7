// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The calculator's default files: the ROM image and the state files in the user's data folder,
// $XDG_DATA_HOME/abacore (~/.local/share/abacore), which is created when a save first needs it.

#include <glib/gstdio.h>

#include <cerrno>

#include "frontend/gtk/gtk_program.h"

namespace {

std::string inDataFolder(const char* name) {
    gchar* path = g_build_filename(dataFolder().c_str(), name, nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

}  // namespace

std::string dataFolder() {
    gchar* folder = g_build_filename(g_get_user_data_dir(), "abacore", nullptr);
    std::string result = folder;
    g_free(folder);
    return result;
}

std::string defaultRomName() { return inDataFolder("Ti85rom.bin"); }
std::string defaultStateName() { return inDataFolder("Ti85stat.bin"); }
std::string demoStateName() { return inDataFolder("Demo-stat.bin"); }

// True means that nothing failed, not that the folder exists: for a file outside the data folder
// nothing is made or checked, and a missing folder shows up only when the save itself fails.
bool prepareFolderOf(const std::string& fileName, std::string& error) {
    gchar* folder = g_path_get_dirname(fileName.c_str());
    bool ours = dataFolder() == folder;
    bool ready = true;
    if (ours && !g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        // Makes missing parent folders too, open to the user alone (0700).
        ready = g_mkdir_with_parents(folder, 0700) == 0;
        if (!ready)
            error = std::string("its folder ") + folder + " could not be made (" +
                    g_strerror(errno) + ")";
    }
    g_free(folder);
    return ready;
}

std::string absoluteName(const std::string& name, const char* folder) {
    // An empty name stays empty instead of turning into the folder itself, and without a folder a
    // relative name is kept. For example, "my.bin" with "/tmp" gives "/tmp/my.bin".
    if (name.empty() || g_path_is_absolute(name.c_str()) || !folder) return name;
    gchar* path = g_build_filename(folder, name.c_str(), nullptr);
    std::string result = path;
    g_free(path);
    return result;
}
