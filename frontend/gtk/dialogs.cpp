// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's dialogs: the close sequence's prompt and error boxes (frontend/session/closing.h,
// shown without blocking: each answer arrives through the dialog's response), the no-ROM dialog,
// the ROM file chooser and the offer of a dropped file (a calculator file goes to the link cable
// instead), and the Keyboard and About windows. Every dialog is modal over the main window and
// goes with it.

#include <cstdio>

#include "frontend/gtk/gtk_program.h"
#include "frontend/input/key_map.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/startup/rom_check.h"
#include "hardware/machine_files.h"
#include "icon_picture.h"

namespace {

// Response identifiers of our own buttons.
enum : int { ResponseOpenRom = 1, ResponseRunDemo = 2, ResponseStart = 3 };

// Connected to the "destroy" signal of every dialog newDialog makes, so it runs however the dialog
// goes. The comparison matters when a second dialog has been shown since: the older one's end must
// not erase the record of the newer one.
void forgetDialog(GtkWidget* dialog, gpointer) {
    if (openDialog == GTK_WINDOW(dialog)) setOpenDialog(nullptr);
}

// A message dialog over the main window, remembered as the open dialog while it is shown.
GtkWidget* newDialog(GtkMessageType type, const char* title, const std::string& heading,
                     const std::string& text) {
    // The heading goes in through "%s" so that a percent sign in it is shown as text and not read
    // as a format conversion; the same holds for the secondary text below. The dialog starts
    // without buttons: each caller adds its own and connects its own response handler.
    GtkWidget* dialog = gtk_message_dialog_new(
        mainWindow, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
        GTK_BUTTONS_NONE, "%s", heading.c_str());
    if (!dialog) return nullptr;
    if (!text.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    // Connected before the caller gets the dialog, so it runs ahead of any "destroy" handler the
    // caller adds: by the time onPromptDestroyed answers, this dialog is no longer recorded as the
    // open one.
    g_signal_connect(dialog, "destroy", G_CALLBACK(forgetDialog), nullptr);
    return dialog;
}

// A GtkDialog does not go away by itself when a button is pressed; this handler closes it whatever
// the response was.
void closeDialog(GtkDialog* dialog, int, gpointer) { gtk_window_destroy(GTK_WINDOW(dialog)); }

// Errors and notices go to the terminal as well, for a user who started the program there.
void reportOnTerminal(const std::string& heading, const std::string& text) {
    // The separating space is printed only with a text, so a lone heading leaves no trailing
    // blank. A heading "A:" with text "b" gives "abacore: A: b".
    std::fprintf(stderr, "abacore: %s%s%s\n", heading.c_str(), text.empty() ? "" : " ",
                 text.c_str());
}

// Takes a dialog that is already complete. It must not be null: callers test newDialog's result
// before they add buttons.
void showDialog(GtkWidget* dialog) {
    setOpenDialog(GTK_WINDOW(dialog));
    gtk_window_present(GTK_WINDOW(dialog));
}

// ---- the close sequence ----

bool promptAnswered = false;

PromptAnswer toPromptAnswer(int response) {
    switch (response) {
    case GTK_RESPONSE_YES: return PromptAnswer::Yes;
    case GTK_RESPONSE_NO: return PromptAnswer::No;
    default: return PromptAnswer::Cancel;  // Cancel, Escape, the dialog closed
    }
}

// Every way out of the save prompt ends here: a button, the dialog destroyed unanswered, or no
// dialog at all. Each prompt must reach it exactly once, which promptAnswered ensures. The answer
// is passed on last, because that call may end the program.
void answerPrompt(PromptAnswer answer) {
    if (answer == PromptAnswer::Yes) {
        std::string error;  // a folder that cannot be made fails the save, which reports it
        prepareFolderOf(stateFileName(), error);
    }
    // Cancel also gives up a change of calculator that was waiting for this prompt, before the
    // close sequence hears the answer.
    if (answer == PromptAnswer::Cancel) dropPendingSwitch();
    savePromptAnswered(answer);
}

// The dialog goes first: the answer may end the program (with the window, whose dialogs go
// with it) or open the failed save's box.
void onPromptResponse(GtkDialog* dialog, int response, gpointer) {
    // Set before the dialog is destroyed, because gtk_window_destroy emits "destroy" and so runs
    // onPromptDestroyed. With the flag still false, pressing Yes would first be answered as Cancel
    // and then as Yes.
    promptAnswered = true;
    gtk_window_destroy(GTK_WINDOW(dialog));
    answerPrompt(toPromptAnswer(response));
}

// A prompt that goes without an answer counts as Cancel.
void onPromptDestroyed(GtkWidget*, gpointer) {
    // After a button press the flag is already true and nothing happens here. It is still false
    // when the dialog goes without a response, as when it is destroyed along with the main window.
    if (promptAnswered) return;
    promptAnswered = true;
    answerPrompt(PromptAnswer::Cancel);
}

// The prompt names the state file, and says when it is the demo's.
std::string promptText() {
    std::string text = demoRunning() ? "This is the demo (Abacore's own test firmware). " : "";
    text += "Yes writes its state to \"" + std::string(stateFileName()) +
            "\"; No leaves that file as it is.";
    return text;
}

// Returns at once; the answer comes later through onPromptResponse or onPromptDestroyed. The
// exception is a prompt that cannot be shown, whose Cancel is given before this function returns,
// so the caller must be ready for an answer during the call.
void showSavePrompt() {
    // Each prompt starts unanswered; a flag left true by the previous one would make
    // onPromptDestroyed ignore this one.
    promptAnswered = false;
    GtkWidget* dialog = mainWindow ? newDialog(GTK_MESSAGE_QUESTION, promptTitle,
                                               "Save calculator state?", promptText())
                                   : nullptr;
    if (!dialog) {
        promptAnswered = true;
        answerPrompt(PromptAnswer::Cancel);
        return;
    }
    GtkWidget* yes = gtk_dialog_add_button(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_No", GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    // Yes is both the default and the focused button, so Enter saves the state.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gtk_window_set_default_widget(GTK_WINDOW(dialog), yes);
    gtk_window_set_focus(GTK_WINDOW(dialog), yes);
    g_signal_connect(dialog, "response", G_CALLBACK(onPromptResponse), nullptr);
    g_signal_connect(dialog, "destroy", G_CALLBACK(onPromptDestroyed), nullptr);
    showDialog(dialog);
}

// The user data is not an address but a flag packed into the pointer by showCloseError: null after
// a failed save, non-null after any other error. The box is destroyed before either call, since
// the recovery offer may show something of its own.
void onErrorResponse(GtkDialog* dialog, int, gpointer illegalOpcode) {
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (illegalOpcode) offerIllegalOpcodeRecovery();
    else errorBoxClosed();
}

// Handles two cases. For a failed save the given text moves into the detail, under a short fixed
// heading, and the calculator runs on. For any other kind the text itself is the heading and the
// detail says that the calculator has stopped.
void showCloseError(CloseError kind, const char* text) {
    const bool saveFailed = kind == CloseError::SaveFailed;
    // The state the user wanted kept is not on disk, so a waiting change of calculator must not go
    // ahead and discard it.
    if (saveFailed) dropPendingSwitch();
    // Reported before the box is tried, so the error reaches the terminal even when no dialog can
    // be made.
    reportOnTerminal(text, "");
    const std::string heading = saveFailed ? "The calculator state was not saved" : text;
    const std::string detail =
        saveFailed ? std::string(text) + " The calculator keeps running, so nothing is lost."
                   : "The calculator has stopped. Its state file is left as it was.";
    GtkWidget* dialog =
        mainWindow ? newDialog(GTK_MESSAGE_ERROR, windowTitle, heading, detail) : nullptr;
    // With no box there is nobody to choose a recovery, so both kinds of error count as a box
    // already closed.
    if (!dialog) {
        errorBoxClosed();
        return;
    }
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_window_set_default_widget(GTK_WINDOW(dialog), ok);
    gtk_window_set_focus(GTK_WINDOW(dialog), ok);
    g_signal_connect(dialog, "response", G_CALLBACK(onErrorResponse),
                     GINT_TO_POINTER(saveFailed ? 0 : 1));
    showDialog(dialog);
}

// ---- choosing a ROM image ----

GtkWidget* noRomDialog = nullptr;

// Needs no reset of the pointer here: destroying the dialog runs onNoRomDestroyed, which sets it
// to null. A second call therefore does nothing.
void closeNoRomDialog() {
    if (noRomDialog) gtk_window_destroy(GTK_WINDOW(noRomDialog));
}

void onNoRomDestroyed(GtkWidget*, gpointer) { noRomDialog = nullptr; }

// A file the user chose (menu, dialog, drop, or a second start) that proved to be a ROM image.
void useRomFile(const std::string& fileName) {
    // Expects a file that has already passed checkRomFile; it does no check itself. The order
    // counts: lastRom is set before rememberRecentRom, whose saving of the settings then includes
    // it, and the switch comes last.
    closeNoRomDialog();
    viewSettings.lastRom = fileName;
    rememberRecentRom(fileName);  // saves the settings
    switchCalculator(romFileChoice(fileName));
}

// Only shows the reason. Neither the settings nor the running calculator are touched, and the
// closing sentence is added only if a calculator is running.
void refuseRomFile(const std::string& fileName, const RomCheck& check) {
    showMessage(GTK_MESSAGE_ERROR, "This file cannot be the ROM image",
                describeRomProblem(fileName.c_str(), check) +
                    (calculatorRunning() ? " The calculator keeps running as it was." : ""));
}

// The dialog goes first, so noRomDialog is null again before the file chooser opens or the demo
// starts. Close, Escape and the window's close button match neither identifier and just leave the
// program without a calculator change. Our identifiers are positive while GTK's own are negative,
// so they cannot be confused.
void onNoRomResponse(GtkDialog* dialog, int response, gpointer) {
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (response == ResponseOpenRom) chooseRomFile();
    if (response == ResponseRunDemo) switchCalculator(demoChoice());
}

void onChooserResponse(GtkNativeDialog* chooser, int response, gpointer) {
    std::string fileName;
    if (response == GTK_RESPONSE_ACCEPT) {
        GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser));
        if (file) {
            // A file without a local path, such as one on some remote places, gives null here.
            // fileName then stays empty, which is reported below once the chooser is released. The
            // returned string and the GFile both belong to this function and are freed here.
            if (gchar* path = g_file_get_path(file)) {
                fileName = path;
                g_free(path);
            }
            g_object_unref(file);
        }
    }
    // Releases the reference kept since chooseRomFile made the chooser. It comes before the test
    // for Cancel so that every response releases it, and after the chosen file has been read from
    // it.
    g_object_unref(chooser);
    if (response != GTK_RESPONSE_ACCEPT) return;
    if (fileName.empty()) {
        showMessage(GTK_MESSAGE_ERROR, "This file cannot be the ROM image",
                    "Only a file of this computer can be the ROM image.");
        return;
    }
    openChosenRom(fileName);
}

void onOfferResponse(GtkDialog* dialog, int response, gpointer data) {
    // Copied first, because the string belongs to the signal connection, which goes with the
    // dialog destroyed on the next line.
    const std::string fileName = *static_cast<std::string*>(data);
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (response == ResponseStart) useRomFile(fileName);
}

// GLib calls this when the response connection is released, so the file name is freed whether the
// user starts, cancels or closes the main window.
void deleteFileName(gpointer data, GClosure*) { delete static_cast<std::string*>(data); }

}  // namespace

// Gives the close sequence its three ways back into this front end: ask about saving, show an
// error, and end the session.
void installGtkClosing() {
    installCloseHost(CloseHost{showSavePrompt, showCloseError, endCalculatorSession});
}

// The terminal gets the message first and keeps it even if no box can be made. The box asks
// nothing: any response closes it, and the caller carries on without waiting.
void showMessage(GtkMessageType type, const std::string& heading, const std::string& text) {
    reportOnTerminal(heading + ":", text);
    GtkWidget* dialog = newDialog(type, windowTitle, heading, text);
    if (!dialog) return;
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_window_set_default_widget(GTK_WINDOW(dialog), ok);
    gtk_window_set_focus(GTK_WINDOW(dialog), ok);
    g_signal_connect(dialog, "response", G_CALLBACK(closeDialog), nullptr);
    showDialog(dialog);
}

void showNoRomDialog(const std::string& romName, const std::string& reason) {
    // The old dialog must be gone before noRomDialog is assigned again: its "destroy" handler
    // clears the pointer, and would otherwise wipe out the new dialog's.
    closeNoRomDialog();
    // romName is used only when there is no reason: with "my.rom" and an empty reason the text
    // begins "my.rom" (in quotes) cannot be used. A given reason replaces that sentence whole.
    std::string text = reason.empty() ? "\"" + romName + "\" cannot be used." : reason;
    text +=
        "\n\nAbacore runs your own ROM image of a TI-85 calculator, version 10.0. Open it "
        "here, or copy it to " +
        defaultRomName() + ". The demo runs Abacore's own test firmware instead.";
    reportOnTerminal("No usable ROM image:", text);
    noRomDialog = newDialog(GTK_MESSAGE_WARNING, windowTitle, "No usable ROM image", text);
    if (!noRomDialog) return;
    GtkWidget* open =
        gtk_dialog_add_button(GTK_DIALOG(noRomDialog), "_Open ROM...", ResponseOpenRom);
    gtk_dialog_add_button(GTK_DIALOG(noRomDialog), "Run the _demo", ResponseRunDemo);
    gtk_dialog_add_button(GTK_DIALOG(noRomDialog), "_Close", GTK_RESPONSE_CLOSE);
    gtk_window_set_default_widget(GTK_WINDOW(noRomDialog), open);
    gtk_window_set_focus(GTK_WINDOW(noRomDialog), open);
    g_signal_connect(noRomDialog, "response", G_CALLBACK(onNoRomResponse), nullptr);
    g_signal_connect(noRomDialog, "destroy", G_CALLBACK(onNoRomDestroyed), nullptr);
    showDialog(noRomDialog);
}

void dismissNoRomDialog() { closeNoRomDialog(); }

// A request made without a main window, or while the close sequence is under way, is dropped
// silently. Otherwise the file is checked in full before anything changes, so a bad file leaves
// the present calculator and settings alone.
void openChosenRom(const std::string& fileName) {
    if (!mainWindow || closeInProgress()) return;
    RomCheck check = checkRomFile(fileName.c_str());
    if (check.problem != RomProblem::None) {
        refuseRomFile(fileName, check);
        return;
    }
    useRomFile(fileName);
}

void chooseRomFile() {
    if (!mainWindow || closeInProgress()) return;
    // A native chooser is no widget and is not owned by its parent window. The reference made here
    // keeps it alive until onChooserResponse releases it.
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Open ROM Image", mainWindow, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    g_signal_connect(chooser, "response", G_CALLBACK(onChooserResponse), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Unlike openChosenRom this asks before it switches, since a drop is easily made by accident. A
// calculator file is sent instead of being checked as a ROM image.
void offerRomFile(const std::string& fileName) {
    if (classifyDroppedFile(fileName.c_str()) == DroppedFile::CalculatorFile) {
        sendFiles({fileName});
        return;
    }
    RomCheck check = checkRomFile(fileName.c_str());
    if (check.problem != RomProblem::None) {
        refuseRomFile(fileName, check);
        return;
    }
    std::string text = "\"" + fileName + "\" is a TI-85 ROM image of version 10.0. ";
    text += calculatorRunning()
                ? "The calculator starts afresh with it; you are asked first whether to save "
                  "its present state."
                : "The calculator starts with it.";
    GtkWidget* dialog = newDialog(GTK_MESSAGE_QUESTION, windowTitle, "Use this ROM image?", text);
    if (!dialog) return;
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    GtkWidget* start = gtk_dialog_add_button(GTK_DIALOG(dialog), "_Start", ResponseStart);
    gtk_window_set_default_widget(GTK_WINDOW(dialog), start);
    gtk_window_set_focus(GTK_WINDOW(dialog), start);
    // The handler needs the file name after this function has returned, so it gets a heap copy
    // that the connection owns and deleteFileName frees. It is allocated after the null test
    // above, so the early return leaves nothing behind.
    g_signal_connect_data(dialog, "response", G_CALLBACK(onOfferResponse),
                          new std::string(fileName), deleteFileName, GConnectFlags(0));
    showDialog(dialog);
}

// One calculator file among those dropped decides for the whole list: a calculator file and a ROM
// image together are all handed to sendFiles. Without any, two or more files are refused with a
// message, and a single one is offered as a ROM image.
void offerDroppedFiles(const std::vector<std::string>& fileNames) {
    if (fileNames.empty()) return;
    for (const std::string& name : fileNames) {
        if (classifyDroppedFile(name.c_str()) == DroppedFile::CalculatorFile) {
            sendFiles(fileNames);  // the other files are named as no calculator files
            return;
        }
    }
    if (fileNames.size() > 1) {
        showMessage(GTK_MESSAGE_ERROR, "One ROM image at a time",
                    "None of the " + std::to_string(fileNames.size()) +
                        " files dropped is a calculator file (they start with \"**TI85**\"), "
                        "and only one ROM image can be dropped at a time.");
        return;
    }
    offerRomFile(fileNames.front());
}

// The key map's rows in two columns: the PC keys, and the calculator keys they press.
void showKeyboardHelp() {
    // This window is not modal and is not recorded through setOpenDialog, so it can stay open
    // beside the calculator while the keys are tried. Each call makes a new window.
    if (!mainWindow) return;
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "Keyboard - Abacore");
    gtk_window_set_transient_for(GTK_WINDOW(window), mainWindow);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window), 460, 560);

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 24);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
    gtk_widget_set_margin_start(grid, 18);
    gtk_widget_set_margin_end(grid, 18);
    gtk_widget_set_margin_top(grid, 12);
    gtk_widget_set_margin_bottom(grid, 12);
    auto addCell = [&](const std::string& text, int column, int row, int width, bool heading) {
        GtkWidget* label = gtk_label_new(nullptr);
        // The text is escaped on its way into the markup, so a key name such as < or & shows as
        // itself and does not break the label. Only the bold tags of a heading count as markup.
        gchar* markup = g_markup_printf_escaped(heading ? "<b>%s</b>" : "%s", text.c_str());
        gtk_label_set_markup(GTK_LABEL(label), markup);
        g_free(markup);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_label_set_wrap(GTK_LABEL(label), TRUE);
        gtk_grid_attach(GTK_GRID(grid), label, column, row, width, 1);
    };
    addCell("PC key", 0, 0, 1, true);
    addCell("Calculator key", 1, 0, 1, true);
    // Row 0 holds the headings. The counter ends on the first free row: three entries fill rows 1
    // to 3 and leave it at 4, so the two notes, each spanning both columns, take rows 4 and 5.
    int row = 1;
    for (const KeyMapRow& entry : keyMapRows()) {
        addCell(entry.pcKeys, 0, row, 1, false);
        addCell(entry.calculatorKeys, 1, row, 1, false);
        ++row;
    }
    addCell(
        "A PC key pressed and released is the calculator key pressed and released, as with "
        "the mouse: the arrows and DEL repeat while held, by the calculator's rule. Type "
        "ALPHA (Alt) before a letter, as on the calculator. Shift and Control press "
        "nothing: Shift types + * ( ) ^ on most keyboards, and Control belongs to the "
        "shortcuts (Ctrl+O Open ROM, Ctrl+1 to Ctrl+3 the scale, Ctrl+S Save screenshot, "
        "Ctrl+C Copy screen, Ctrl+G Record GIF and its stop, Ctrl+Q Quit; F10 opens the "
        "menu). Saved states: Ctrl+Shift+1 to Ctrl+Shift+4 save to a quick slot, Ctrl+Alt+1 "
        "to Ctrl+Alt+4 load it, and Ctrl+R held runs the calculator's last minute backwards "
        "(let go to go on from the moment shown).",
        0, row, 2, false);
    addCell(
        "With the Hardware timer (menu Timing), several keys can be held at once, as the "
        "calculator's keypad reads them (2nd with an arrow, say), and F9 held runs the "
        "calculator as fast as it goes (turbo).",
        0, row + 1, 2, false);

    // A plain GtkWindow does not close on Escape as a dialog does, so the key is bound to the
    // window's own close action. The window takes over the controller, which needs no release
    // here.
    GtkEventController* shortcuts = gtk_shortcut_controller_new();
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(shortcuts),
        gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                         gtk_named_action_new("window.close")));
    gtk_widget_add_controller(window, shortcuts);

    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), grid);
    gtk_window_set_child(GTK_WINDOW(window), scroller);
    gtk_window_present(GTK_WINDOW(window));
}

// The program's icon (its largest image, 48 x 48) at twice its size, each pixel a square block;
// null when it cannot be decoded.
GdkTexture* programLogo() {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("ico", nullptr);
    if (!loader) return nullptr;
    const bool read = gdk_pixbuf_loader_write(loader, programIconIco, programIconIcoSize, nullptr);
    // Closed even after a failed write, because a loader must be closed before its last reference
    // goes. Both results have to be good: closing is where incomplete image data shows up.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    // The loader owns this image, so it gets no release of its own and must be scaled before the
    // loader is released below. Nearest-neighbour scaling turns each pixel into a block of 2 x 2,
    // so 48 x 48 becomes 96 x 96 without blur.
    GdkPixbuf* icon = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    GdkPixbuf* large =
        icon ? gdk_pixbuf_scale_simple(icon, 2 * gdk_pixbuf_get_width(icon),
                                       2 * gdk_pixbuf_get_height(icon), GDK_INTERP_NEAREST)
             : nullptr;
    g_object_unref(loader);
    if (!large) return nullptr;
    // The texture holds what it needs of the enlarged image, whose reference is dropped next. The
    // caller owns the texture and must release it.
    GdkTexture* texture = gdk_texture_new_for_pixbuf(large);
    g_object_unref(large);
    return texture;
}

// The labels of the About window can be selected (to copy the version, say), and the first one
// would take the focus as the window opens and show its text selected: they are selected with
// the mouse only.
void keepFocusOffLabels(GtkWidget* widget) {
    // Goes down the whole widget tree, since the labels lie several containers deep. It changes
    // only widgets that exist at the time, so it has to run after the window's contents are set.
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_LABEL(child) && gtk_label_get_selectable(GTK_LABEL(child)))
            gtk_widget_set_focusable(child, FALSE);
        keepFocusOffLabels(child);
    }
}

void showAbout() {
    if (!mainWindow) return;
    GtkWidget* about = gtk_about_dialog_new();
    GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(about);
    gtk_about_dialog_set_program_name(dialog, "Abacore");
    gtk_about_dialog_set_version(dialog, "1.0");
    gtk_about_dialog_set_comments(dialog,
                                  "An emulator of the TI-85 graphing calculator. It runs your "
                                  "own ROM image of version 10.0, or its own test firmware as a "
                                  "demo.");
    gtk_about_dialog_set_copyright(dialog, "Copyright \xC2\xA9 the Abacore team");
    gtk_about_dialog_set_license_type(dialog, GTK_LICENSE_GPL_3_0);
    if (GdkTexture* logo = programLogo()) {
        gtk_about_dialog_set_logo(dialog, GDK_PAINTABLE(logo));
        // The About window keeps its own reference to the logo, so the one from programLogo is
        // released here.
        g_object_unref(logo);
    } else {
        gtk_about_dialog_set_logo_icon_name(dialog, nullptr);
    }
    gtk_window_set_title(GTK_WINDOW(about), "About Abacore");
    gtk_window_set_transient_for(GTK_WINDOW(about), mainWindow);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(about), TRUE);
    // Comes after all the texts are set and before the window is presented, which is when the
    // first focusable label would take the focus.
    keepFocusOffLabels(about);
    gtk_window_present(GTK_WINDOW(about));
}
