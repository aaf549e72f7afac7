// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The menu's recent files: a submenu beside Open ROM... with the last five ROM images and the
// last five states (frontend/session/recent_files.h), kept in settings.ini. A ROM
// image chosen there is checked and started as one chosen with Open ROM...; a state is loaded
// as with Load state.... A file that has gone since is refused with the reason and stays in
// the list (it may come back, on a drive plugged in again).

#include "frontend/gtk/gtk_program.h"
#include "frontend/session/recent_files.h"

namespace {

GMenu* romMenu = nullptr;
GMenu* stateMenu = nullptr;

// "name.bin (~/folder)", the underscores doubled: a single one would mark a mnemonic.
std::string entryLabel(const std::string& fileName) {
    gchar* base = g_path_get_basename(fileName.c_str());
    gchar* folder = g_path_get_dirname(fileName.c_str());
    std::string where = folder;
    const std::string home = g_get_home_dir();
    if (!home.empty() && where.compare(0, home.size(), home) == 0 &&
        (where.size() == home.size() || where[home.size()] == '/'))
        where.replace(0, home.size(), 1, '~');
    std::string label = std::string(base) + " (" + where + ")";
    g_free(base);
    g_free(folder);
    std::string escaped;
    for (char c : label) escaped += c == '_' ? std::string("__") : std::string(1, c);
    return escaped;
}

// The entries numbered from `first` on (the digit is their mnemonic): the ROM images 1-5, the
// states 6-9 and 0.
void fill(GMenu* menu, const std::vector<std::string>& names, const char* action, const char* none,
          unsigned first) {
    if (!menu) return;
    g_menu_remove_all(menu);
    if (names.empty()) {
        g_menu_append(menu, none, "app.recent-none");  // no such action: shown greyed
        return;
    }
    unsigned number = first;
    for (const std::string& name : names) {
        std::string label = "_0  ";
        label[1] = char('0' + number++ % 10);
        label += entryLabel(name);
        GMenuItem* item = g_menu_item_new(label.c_str(), nullptr);
        g_menu_item_set_action_and_target_value(item, action, g_variant_new_string(name.c_str()));
        g_menu_append_item(menu, item);
        g_object_unref(item);
    }
}

void refresh() {
    fill(romMenu, viewSettings.recentRoms, "app.recent-rom", "No ROM image opened yet", 1);
    fill(stateMenu, viewSettings.recentStates, "app.recent-state", "No state saved or loaded yet",
         1 + recentCapacity);
}

void activateRecentRom(GSimpleAction*, GVariant* value, gpointer) {
    menusAfterSubmenuChoice();
    openChosenRom(g_variant_get_string(value, nullptr));
}

void activateRecentState(GSimpleAction*, GVariant* value, gpointer) {
    menusAfterSubmenuChoice();
    loadStateByName(g_variant_get_string(value, nullptr));
}

const GActionEntry recentActions[] = {
    {"recent-rom", activateRecentRom, "s", nullptr, nullptr, {0, 0, 0}},
    {"recent-state", activateRecentState, "s", nullptr, nullptr, {0, 0, 0}},
};

}  // namespace

void appendRecentMenu(GMenu* section) {
    GMenu* recent = g_menu_new();
    romMenu = g_menu_new();
    stateMenu = g_menu_new();
    g_menu_append_section(recent, "ROM images", G_MENU_MODEL(romMenu));
    g_menu_append_section(recent, "States", G_MENU_MODEL(stateMenu));
    g_menu_append_submenu(section, "Rece_nt files", G_MENU_MODEL(recent));
    g_object_unref(recent);
    refresh();
}

void setupRecentActions() {
    g_action_map_add_action_entries(G_ACTION_MAP(application), recentActions,
                                    G_N_ELEMENTS(recentActions), nullptr);
}

void rememberRecentRom(const std::string& fileName) {
    rememberRecent(viewSettings.recentRoms, fileName);
    saveSettings();
    refresh();
}

void rememberRecentState(const std::string& fileName) {
    rememberRecent(viewSettings.recentStates, fileName);
    saveSettings();
    refresh();
}
