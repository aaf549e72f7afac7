// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Saved states, the rewind key and the resets: the menu's State section (Save state as...,
// Load state..., four quick slots in the data folder beside Ti85stat.bin, each entry with the
// slot's time, Reset calculator... and Restart), Ctrl+R held to run the last minute backwards,
// and the timer's rewind steps. Every snapshot goes through the machine service
// (frontend/session/machine_service.h): the window thread goes on meanwhile.

#include <glib/gstdio.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "frontend/capture/picture_encoding.h"
#include "frontend/gtk/gtk_program.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/session/closing.h"
#include "frontend/session/machine_service.h"
#include "frontend/session/rewind_history.h"
#include "hardware/machine_files.h"
#include "hardware/snapshot_files.h"

namespace {

// Slots are numbered from 1 to slotCount. Both slotOf and onStateKeyPressed tell a slot by a
// single digit, so the count must stay at 9 or below.
constexpr unsigned slotCount = 4;
// True while Ctrl+R counts as held. The key handlers set and clear it, a change of window focus
// and forgetHistory clear it, and stateTick reads it at each tick to choose between recording and
// stepping back.
bool rewinding = false;

// GLib allocates the joined path, so it is copied into the result before it is freed.
std::string inDataFolder(const std::string& name) {
    gchar* path = g_build_filename(dataFolder().c_str(), name.c_str(), nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

std::string slotFile(unsigned slot) { return inDataFolder("Slot" + std::to_string(slot) + ".bin"); }
// Where Reset calculator... saves first.
std::string beforeResetFile() { return inDataFolder("Before-reset.bin"); }

// "Slot 1, 14:02:33, 31 Dec" or "Slot 1, empty".
std::string slotLabel(unsigned slot) {
    std::string label = "Slot " + std::to_string(slot);
    GStatBuf facts;
    // Whatever makes the stat fail, a missing file or a folder that cannot be read, the slot is
    // shown as empty.
    if (g_stat(slotFile(slot).c_str(), &facts) != 0) return label + ", empty";
    char when[32] = "";
    std::time_t time = facts.st_mtime;
    if (std::tm* local = std::localtime(&time))
        std::strftime(when, sizeof when, "%H:%M:%S, %d %b", local);
    return label + ", " + when;
}

// The LCD a slot's state shows, 128 x 64 in the window's colours; nullptr for an empty slot or
// one that cannot be read.
GdkTexture* slotPicture(unsigned slot) {
    // Static because a snapshot holds the whole RAM and is large for the stack. Each call
    // overwrites it, so nothing may keep a pointer into it.
    static MachineSnapshot snapshot;
    const char* reason = "";
    // The reason is dropped here: this runs for every slot at each refresh, and an empty slot is
    // an ordinary case that deserves no message.
    if (!loadSnapshotFile(slotFile(slot).c_str(), snapshot, reason)) return nullptr;
    // The LCD's memory: 0xFC00, or in the hardware mode the page port 0 chose.
    const uint32_t base =
        snapshot.timed ? 0x4000u + 0x100u * (snapshot.timing.lcdPage & 0x3Fu) : 0x7C00u;
    // The base is an offset into the RAM array, which starts at address 0x8000: 0xFC00 - 0x8000 =
    // 0x7C00. In the hardware mode page 0x3C gives 0x4000 + 0x3C00 = 0x7C00, the same place; the
    // mask keeps the low six bits of the page.
    uint8_t picture[lcdBytes];
    std::memcpy(picture, snapshot.state.ram + base, lcdBytes);
    const SchemeColours colours = schemeColours(viewSettings.colours);
    const std::vector<uint8_t> png =
        encodeLcdPng(picture, 1, LcdColours{colours.lit, colours.dark});
    if (png.empty()) return nullptr;
    // g_bytes_new copies the data, so the texture does not depend on the vector, which goes at the
    // end of this function.
    GBytes* bytes = g_bytes_new(png.data(), png.size());
    // The new reference passes to the caller, who must release it. Data that cannot be decoded
    // gives nullptr, which the caller treats like an empty slot.
    GdkTexture* texture = gdk_texture_new_from_bytes(bytes, nullptr);
    g_bytes_unref(bytes);
    return texture;
}

// A quick slot's row in the menu (both popovers have one): the slot's picture, its time, and
// Save and Load buttons. The menu's own entries cannot show a picture.
struct SlotRow {
    // Both pointers are borrowed: the widgets belong to the row in the popover, and the entry has
    // to leave slotRows when that row is destroyed.
    GtkWidget* picture;
    GtkWidget* label;
};
// Indexed by the slot number itself, so element 0 stays unused. Each vector holds one entry for
// each popover that has the row.
std::vector<SlotRow> slotRows[slotCount + 1];

// Reads every slot's file again, once per slot however many popovers show it, and hands the same
// texture and label to all its rows. Called after each successful save, since a file picked in the
// chooser may be a slot's own.
void relabelSlots() {
    for (unsigned slot = 1; slot <= slotCount; ++slot) {
        GdkTexture* texture = slotPicture(slot);
        const std::string label = slotLabel(slot);
        for (const SlotRow& row : slotRows[slot]) {
            gtk_label_set_text(GTK_LABEL(row.label), label.c_str());
            gtk_picture_set_paintable(GTK_PICTURE(row.picture), GDK_PAINTABLE(texture));
            // Without a texture the picture is hidden, so that it takes no space beside the label
            // of an empty slot.
            gtk_widget_set_visible(row.picture, texture != nullptr);
        }
        // Each picture took its own reference when the texture was set, so the one from
        // slotPicture is given back here.
        if (texture) g_object_unref(texture);
    }
}

// A button in a popover does not close it by itself.
void closeMenuOf(GtkButton* button, gpointer) {
    // The button sits several boxes deep, so the search climbs to the nearest popover; outside of
    // one nothing happens.
    if (GtkWidget* popover = gtk_widget_get_ancestor(GTK_WIDGET(button), GTK_TYPE_POPOVER))
        gtk_popover_popdown(GTK_POPOVER(popover));
}

// Builds a button that reaches the slot functions through an action and not through a callback of
// its own: the slot travels as a string such as "3", which slotOf turns back into a number.
GtkWidget* slotButton(const char* text, const char* action, unsigned slot) {
    GtkWidget* button = gtk_button_new_with_label(text);
    gtk_actionable_set_action_name(GTK_ACTIONABLE(button), action);
    gtk_actionable_set_action_target(GTK_ACTIONABLE(button), "s", std::to_string(slot).c_str());
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    g_signal_connect(button, "clicked", G_CALLBACK(closeMenuOf), nullptr);
    return button;
}

void forgetRow(GtkWidget* widget, gpointer data) {
    // The slot number was packed into the pointer by addSlotRows when it connected the signal.
    auto& rows = slotRows[GPOINTER_TO_UINT(data)];
    for (size_t k = 0; k < rows.size(); ++k)
        if (gtk_widget_get_parent(rows[k].picture) == widget) {
            // Erasing moves the later entries down, so the loop must end here and not go on with
            // the old index.
            rows.erase(rows.begin() + long(k));
            return;
        }
}

// The reason has to be the end of a sentence, without a capital or a full stop: "Slot1.bin" and
// "could not be written" become "Slot1.bin" could not be written.
void failed(const char* heading, const std::string& fileName, const char* reason) {
    showMessage(GTK_MESSAGE_ERROR, heading, "\"" + fileName + "\" " + reason + ".");
}

// Works in the order snapshot, folder, file, and stops at the first failure with its own message.
// The result matters to callers: a reset that saves first goes ahead only on true, and the chooser
// remembers the file only on true.
bool saveStateTo(const std::string& fileName) {
    static MachineSnapshot snapshot;
    const char* reason = "";
    if (!calculatorRunning()) {
        showMessage(GTK_MESSAGE_ERROR, "The state was not saved", "No calculator runs.");
        return false;
    }
    // Taken before the disk is touched, so that a machine that gives no snapshot leaves an older
    // file of this name as it was.
    if (!takeMachineSnapshot(snapshot, reason)) {
        failed("The state was not saved", fileName, reason);
        return false;
    }
    std::string error;
    if (!prepareFolderOf(fileName, error)) {
        failed("The state was not saved", fileName, error.c_str());
        return false;
    }
    // Only the value 1 counts as success. The reason is asked for straight afterwards, and a
    // general wording stands in when it is empty.
    if (saveSnapshotFile(fileName.c_str(), snapshot) != 1) {
        const char* why = saveFailureReason();
        failed("The state was not saved", fileName, *why ? why : "could not be written");
        return false;
    }
    std::fprintf(stderr, "abacore: State saved: %s\n", fileName.c_str());
    relabelSlots();
    return true;
}

// Puts a machine in place: the keys let go, the history starts afresh.
bool putInPlace(const MachineSnapshot& snapshot, const char* heading, const std::string& what) {
    const char* reason = "";
    // A refusal returns before the keys, the rewind history or the debugger are touched, so the
    // calculator that runs keeps them all.
    if (!restoreMachineSnapshot(snapshot, reason)) {
        failed(heading, what, reason);
        return false;
    }
    forgetKeysAndHistory();
    if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
    // The debugger is told last, when the new machine is already in place.
    debuggerMachineReplaced();
    return true;
}

// Leaves the recent files alone, so quick slots loaded from the menu or the keyboard do not push
// other files off that list; loadStateByName is the way that remembers.
bool loadStateFrom(const std::string& fileName) {
    static MachineSnapshot snapshot;
    const char* reason = "";
    if (!calculatorRunning()) {
        showMessage(GTK_MESSAGE_ERROR, "The state was not loaded", "No calculator runs.");
        return false;
    }
    // The file is read completely into the snapshot before the machine is replaced, so a bad file
    // leaves the present calculator running.
    if (!loadSnapshotFile(fileName.c_str(), snapshot, reason)) {
        failed("The state was not loaded", fileName, reason);
        return false;
    }
    if (!putInPlace(snapshot, "The state was not loaded", fileName)) return false;
    std::fprintf(stderr, "abacore: State loaded: %s\n", fileName.c_str());
    return true;
}

// A cold start: RAM cleared (Reset) or kept (Restart).
void startCold(bool keepRam) {
    // Two snapshots: the machine as it is, needed just for its RAM when that is kept, and the cold
    // one built from it.
    static MachineSnapshot now, cold;
    const char* reason = "";
    if (!calculatorRunning()) return;
    // A restart that cannot get the RAM gives up, since going on would clear the memory it
    // promises to keep.
    if (keepRam && !takeMachineSnapshot(now, reason)) {
        showMessage(GTK_MESSAGE_ERROR, "The calculator was not restarted", reason);
        return;
    }
    // A null pointer asks for cleared RAM; otherwise the cold machine gets the RAM just taken.
    coldSnapshot(cold, keepRam ? now.state.ram : nullptr);
    putInPlace(cold, keepRam ? "The calculator was not restarted" : "The calculator was not reset",
               "The calculator");
}

// ---- the file choosers ----

void onChooserResponse(GtkNativeDialog* chooser, int response, gpointer data) {
    // The flag packed by chooseStateFile tells which of the two choosers has answered.
    const bool save = GPOINTER_TO_INT(data) != 0;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))) {
            // Null for a place without a local path, such as some network locations. Both branches
            // below then fail and the message is shown; g_free accepts the null.
            gchar* path = g_file_get_path(file);
            if (path && save) {
                // Saving is remembered here because saveStateTo does not do it, whereas
                // loadStateByName below remembers the file by itself.
                if (saveStateTo(path)) rememberRecentState(path);
            } else if (path) {
                loadStateByName(path);
            } else
                showMessage(GTK_MESSAGE_ERROR, "This file cannot be used",
                            "Only a file of this computer can hold a state.");
            g_free(path);
            g_object_unref(file);
        }
    }
    // A native chooser is not owned by its parent window. Its reference is held from creation
    // until this response, which comes for Cancel too.
    g_object_unref(chooser);
}

void chooseStateFile(bool save) {
    if (!mainWindow) return;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        save ? "Save State" : "Load State", mainWindow,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        save ? "_Save" : "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    GFile* folder = g_file_new_for_path(dataFolder().c_str());
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder, nullptr);
    g_object_unref(folder);
    if (save) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "State.bin");
    // Showing the chooser does not wait for an answer, so everything after the choice happens in
    // onChooserResponse.
    g_signal_connect(chooser, "response", G_CALLBACK(onChooserResponse),
                     GINT_TO_POINTER(save ? 1 : 0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// ---- Reset calculator...: the confirmation, which offers to save first ----

enum ResetResponse { ResetSaveFirst = 1, ResetNow = 2 };

void onResetResponse(GtkDialog* dialog, int response, gpointer) {
    gtk_window_destroy(GTK_WINDOW(dialog));
    // GTK's own response numbers are negative and cannot clash with the two used here. Cancel,
    // Escape and closing the window match neither branch, and nothing is reset.
    if (response == ResetSaveFirst) {
        // If the save fails its message is shown and the reset is dropped, so the memory is not
        // lost without the copy that was asked for.
        if (saveStateTo(beforeResetFile())) startCold(false);
    } else if (response == ResetNow) {
        startCold(false);
    }
}

void confirmReset() {
    if (!mainWindow || !calculatorRunning()) return;
    GtkWidget* dialog = gtk_message_dialog_new(
        mainWindow, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Reset the calculator?");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "A reset clears the calculator's memory, as removing its batteries does: its programs "
        "and variables are lost. Saving first keeps the state in %s.",
        beforeResetFile().c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), promptTitle);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Save first, then reset", ResetSaveFirst);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Reset", ResetNow);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    // Enter pressed without a choice cancels, so the memory is cleared only by a deliberate click
    // or key.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    g_signal_connect(dialog, "response", G_CALLBACK(onResetResponse), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

// ---- after an illegal opcode: Reset calculator, Load state... or Close ----

enum RecoveryResponse { RecoverByReset = 1, RecoverByLoading = 2 };

// Declared early because the functions form a ring: offerAgain opens the dialog, its answer may
// open the chooser, and a cancelled or failed choice comes back to offerAgain.
void offerAgain(const std::string& problem = "");

// The calculator's run has ended: a new thread on the machine put in place, the close
// sequence begun anew.
void startAgain(const MachineSnapshot& snapshot) {
    endLinkCable(true);  // a transfer the ended run left armed does not reach the new one
    // On failure the course is the same as for the Close button, after a message that says why.
    if (!restartWithSnapshot(snapshot)) {
        showMessage(GTK_MESSAGE_ERROR, "The calculator could not be started",
                    "No thread could be created for the emulation.");
        errorBoxClosed();
        return;
    }
    // Reached only with the new thread created; until then the illegal opcode still counts as not
    // recovered.
    illegalOpcodeRecovered();
    forgetKeysAndHistory();
    if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
    std::fputs("abacore: The calculator runs again\n", stderr);
}

void onRecoveryFileResponse(GtkNativeDialog* chooser, int response, gpointer) {
    static MachineSnapshot snapshot;
    std::string name;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))) {
            if (gchar* path = g_file_get_path(file)) {
                name = path;
                g_free(path);
            }
            g_object_unref(file);
        }
    }
    g_object_unref(chooser);
    const char* reason = "";
    // The name stays empty after Cancel and for a file without a local path. Either way the
    // question is asked again, as no calculator runs to go back to.
    if (name.empty()) return offerAgain();
    if (!loadSnapshotFile(name.c_str(), snapshot, reason)) {
        const std::string problem = "The state was not loaded: \"" + name + "\" " + reason + ".";
        std::fprintf(stderr, "abacore: %s\n", problem.c_str());
        // The problem is shown inside the repeated question, so there is one dialog to answer and
        // not a message on top of another.
        return offerAgain(problem);
    }
    startAgain(snapshot);
    rememberRecentState(name);
}

// Much like chooseStateFile(false), but with its own response handler: that one restores into a
// running machine, while this one must begin a new run through startAgain.
void chooseRecoveryState() {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Load State", mainWindow, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    GFile* folder = g_file_new_for_path(dataFolder().c_str());
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder, nullptr);
    g_object_unref(folder);
    g_signal_connect(chooser, "response", G_CALLBACK(onRecoveryFileResponse), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Each answer leads on: to a new run, to the file chooser, or to the end of the program. Escape or
// closing the dialog falls into the last branch and counts as Close.
void onRecoveryResponse(GtkDialog* dialog, int response, gpointer) {
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (response == RecoverByReset) {
        static MachineSnapshot cold;
        coldSnapshot(cold, nullptr);
        startAgain(cold);
    } else if (response == RecoverByLoading) {
        chooseRecoveryState();
    } else {
        errorBoxClosed();  // Close: the program ends, as it did before the offer
    }
}

// The error box went first, or `problem` says why the last choice failed; the state file is
// never written here.
void offerAgain(const std::string& problem) {
    // With no window to ask in, the answer is taken to be Close.
    if (!mainWindow) {
        errorBoxClosed();
        return;
    }
    GtkWidget* dialog = gtk_message_dialog_new(
        mainWindow, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Reset the calculator or load a saved state?");
    const std::string text =
        (problem.empty() ? "" : problem + "\n\n") +
        "The calculator stopped at the illegal opcode. Reset calculator starts it afresh with "
        "its memory cleared; Load state... puts a saved state in its place; Close ends "
        "Abacore, leaving the state file as it was.";
    // The text goes through "%s" because it may contain a file name, and a percent sign in it
    // would otherwise be read as a format.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), promptTitle);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Reset calculator", RecoverByReset);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Load state...", RecoverByLoading);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Close", GTK_RESPONSE_CLOSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    g_signal_connect(dialog, "response", G_CALLBACK(onRecoveryResponse), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

// ---- the actions ----

unsigned slotOf(GVariant* value) {
    const gchar* text = g_variant_get_string(value, nullptr);
    // Accepts one digit from '1' to '4' and nothing more: "3" gives 3, while "0", "5" and "12"
    // give 0, the last because a second character follows. Callers take 0 as no slot and do
    // nothing.
    if (!text || text[0] < '1' || text[0] > char('0' + slotCount) || text[1]) return 0;
    return unsigned(text[0] - '0');
}

void activateSaveAs(GSimpleAction*, GVariant*, gpointer) { chooseStateFile(true); }
void activateLoad(GSimpleAction*, GVariant*, gpointer) { chooseStateFile(false); }
void activateSaveSlot(GSimpleAction*, GVariant* value, gpointer) {
    if (unsigned slot = slotOf(value)) saveStateTo(slotFile(slot));
}
void activateLoadSlot(GSimpleAction*, GVariant* value, gpointer) {
    if (unsigned slot = slotOf(value)) loadStateFrom(slotFile(slot));
}
void activateReset(GSimpleAction*, GVariant*, gpointer) { confirmReset(); }
// Starts at once without a question, since the RAM is kept; the reset above asks first.
void activateRestart(GSimpleAction*, GVariant*, gpointer) { startCold(true); }

// The "s" entries take a string parameter, which must match the target type set in slotButton, or
// the buttons would stay insensitive.
const GActionEntry stateActions[] = {
    {"save-state-as", activateSaveAs, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"load-state", activateLoad, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save-slot", activateSaveSlot, "s", nullptr, nullptr, {0, 0, 0}},
    {"load-slot", activateLoadSlot, "s", nullptr, nullptr, {0, 0, 0}},
    {"reset", activateReset, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"restart", activateRestart, nullptr, nullptr, nullptr, {0, 0, 0}},
};

// ---- the keys: Ctrl+Shift+1-4 and Ctrl+Alt+1-4 for the slots, Ctrl+R held to rewind ----
//
// Read by the key's place (its level without modifiers), not by the character it types:
// Shift+1 types "!" on one layout and another sign on the next.

bool isRewindKey(guint keyval) { return keyval == GDK_KEY_r || keyval == GDK_KEY_R; }

// Asks what the key gives with no modifiers in the first layout group. Ctrl+Shift+1 on a US
// keyboard arrives as an exclamation mark, and this returns GDK_KEY_1. A key with no translation
// leaves 0, which matches nothing below.
guint plainKeyval(GtkEventControllerKey* controller, guint keycode) {
    guint keyval = 0;
    GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    gdk_display_translate_key(gtk_widget_get_display(widget), keycode, GdkModifierType(0), 0,
                              &keyval, nullptr, nullptr, nullptr);
    return keyval;
}

gboolean onStateKeyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                           GdkModifierType state, gpointer) {
    // FALSE lets the event travel on to the other key handlers; TRUE ends it here.
    if (!(state & GDK_CONTROL_MASK)) return FALSE;
    altInterrupted();  // Alt with another key is no ALPHA
    const guint plain = plainKeyval(controller, keycode);
    // Ctrl with a digit alone is not taken: Shift or Alt must be held as well.
    if (plain >= GDK_KEY_1 && plain < GDK_KEY_1 + slotCount &&
        (state & (GDK_SHIFT_MASK | GDK_ALT_MASK))) {
        // The digits' key values are consecutive, so the 3 key gives slot 3: the distance from
        // GDK_KEY_1 is 2, plus 1.
        const unsigned slot = plain - GDK_KEY_1 + 1;
        // With Shift and Alt both held, Shift decides and the state is saved.
        if (state & GDK_SHIFT_MASK) saveStateTo(slotFile(slot));
        else loadStateFrom(slotFile(slot));
        return TRUE;
    }
    if (!isRewindKey(keyval) && !isRewindKey(plain)) return FALSE;
    // The key is consumed even with no calculator running; it just starts nothing. Key repeat sets
    // the flag again, which changes nothing.
    if (calculatorRunning()) rewinding = true;
    return TRUE;
}

// Either half of Ctrl+R let go ends the rewind, whichever comes first.
void onRewindReleased(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer) {
    if (isRewindKey(keyval) || keyval == GDK_KEY_Control_L || keyval == GDK_KEY_Control_R)
        rewinding = false;
}

// When the window loses focus the key's release may go elsewhere, and without this the rewind
// would run on with no key held.
void onActiveChanged(GObject*, GParamSpec*, gpointer) { rewinding = false; }

}  // namespace

// The application must exist by now, as its action map receives the entries; that is what gives
// them the "app." prefix used in the menu and the buttons.
void setupStateActions() {
    g_action_map_add_action_entries(G_ACTION_MAP(application), stateActions,
                                    G_N_ELEMENTS(stateActions), nullptr);
    enableRewindHistory(true);
}

void appendStateMenu(GMenu* menu) {
    GMenu* state = g_menu_new();
    g_menu_append(state, "Sa_ve state as...", "app.save-state-as");
    g_menu_append(state, "Load state...", "app.load-state");
    g_menu_append_section(menu, "State", G_MENU_MODEL(state));
    GMenu* slots = g_menu_new();
    for (unsigned slot = 1; slot <= slotCount; ++slot) {
        GMenuItem* item = g_menu_item_new(nullptr, nullptr);
        const std::string id = "slot" + std::to_string(slot);
        // A "custom" item is an empty place in the menu that GtkPopoverMenu fills with the child
        // added under the same id. The ids made here, "slot1" and so on, must match those in
        // addSlotRows.
        g_menu_item_set_attribute(item, "custom", "s", id.c_str());
        g_menu_append_item(slots, item);
        // The menu keeps the item's contents, so the local reference can go; the same holds for
        // the submodels released below.
        g_object_unref(item);
    }
    g_menu_append_section(state, nullptr, G_MENU_MODEL(slots));
    g_object_unref(slots);
    GMenu* resets = g_menu_new();
    g_menu_append(resets, "Rewind (hold Ctrl+R)", "app.rewind-help");
    g_menu_append(resets, "Restart (memory ke_pt)", "app.restart");
    g_menu_append(resets, "Reset calc_ulator...", "app.reset");
    g_menu_append_section(state, nullptr, G_MENU_MODEL(resets));
    g_object_unref(resets);
    g_object_unref(state);
}

void refreshSlotPictures() { relabelSlots(); }

// To be called for each popover once its menu model with the custom items is set, because a child
// whose id has no place there is refused.
void addSlotRows(GtkPopoverMenu* popover) {
    for (unsigned slot = 1; slot <= slotCount; ++slot) {
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        GtkWidget* picture = gtk_picture_new();
        // Together with the size request below this keeps the picture at its natural 128 x 64.
        gtk_picture_set_can_shrink(GTK_PICTURE(picture), FALSE);
        gtk_widget_set_size_request(picture, lcdWidth, lcdHeight);
        gtk_widget_set_halign(picture, GTK_ALIGN_START);  // one screen pixel an LCD pixel
        gtk_widget_set_valign(picture, GTK_ALIGN_CENTER);
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        // The time above the buttons, so that the row keeps the menu's width.
        GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        gtk_box_append(GTK_BOX(buttons), slotButton("Save", "app.save-slot", slot));
        gtk_box_append(GTK_BOX(buttons), slotButton("Load", "app.load-slot", slot));
        GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
        gtk_widget_set_valign(column, GTK_ALIGN_CENTER);
        gtk_box_append(GTK_BOX(column), label);
        gtk_box_append(GTK_BOX(column), buttons);
        gtk_box_append(GTK_BOX(row), picture);
        gtk_box_append(GTK_BOX(row), column);
        // Recorded before the row is offered to the popover, so that relabelSlots at the end fills
        // it in.
        slotRows[slot].push_back(SlotRow{picture, label});
        g_signal_connect(row, "destroy", G_CALLBACK(forgetRow), GUINT_TO_POINTER(slot));
        const std::string id = "slot" + std::to_string(slot);
        if (!gtk_popover_menu_add_child(popover, row, id.c_str())) {
            // A new widget has a floating reference that nobody took when the popover refused it.
            // Sinking makes it ours, and the unref then destroys the row.
            g_object_ref_sink(row);
            g_object_unref(row);  // its destroy forgets it
        }
    }
    relabelSlots();
}

void attachRewindKey(GtkWindow* window) {
    GtkEventController* keys = gtk_event_controller_key_new();
    // In the capture phase the window sees the keys before the focused widget does, so the
    // shortcuts work wherever the focus is.
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(onStateKeyPressed), nullptr);
    g_signal_connect(keys, "key-released", G_CALLBACK(onRewindReleased), nullptr);
    // The window takes over the controller, so it is not released here.
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(onActiveChanged), nullptr);
}

void stateTick() {
    if (!rewinding) {
        // The history is fed only while no rewind runs; otherwise the steps going backwards would
        // compete with new ones being recorded.
        rewindTick();
        return;
    }
    const char* reason = "";
    // One step back at each tick. With a single step left the first test fails and the picture
    // stands still at the oldest moment while the key is held. A failed step is passed over
    // silently, as a message at every tick would be unusable.
    if (rewindStepsHeld() > 1 && rewindSteps(1, false, reason)) {
        if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
        debuggerMachineReplaced();
    }
}

void offerIllegalOpcodeRecovery() { offerAgain(); }

void loadStateByName(const std::string& fileName) {
    if (loadStateFrom(fileName)) rememberRecentState(fileName);
}

void forgetHistory() {
    // Cleared together with the history, so that the next tick does not go on stepping back in a
    // machine that has just been replaced.
    rewinding = false;
    clearRewindHistory();
}
