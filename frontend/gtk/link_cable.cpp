// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The link cable in the window: Send file to calculator... (several files at once), calculator
// files dropped on the window or handed over by a second start, Receive from calculator into
// a folder the user chose (remembered), Cancel while a transfer is armed, the bar under the
// skin with the transfer's progress, and one message with the outcome once it has ended (a
// transfer ended by the bar's own Cancel says so in the bar for a while instead).
//
// The transfer runs on the emulation thread inside the calculator's port-7 accesses
// (link/link_transfer.h); this side arms it, polls it on the 50 ms timer and never waits for
// it. While one is armed, the menu's Send and Receive are off and Cancel is on.

#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "frontend/gtk/gtk_program.h"
#include "link/link_files.h"
#include "link/link_transfer.h"

namespace {

GtkWidget* linkBar = nullptr;  // the bar's box, hidden while no transfer is armed
GtkWidget* progressBar = nullptr;
GtkWidget* cancelButton = nullptr;
std::string barText;  // what the progress bar shows now

// The outcome of a transfer cancelled with the bar's button stays in the bar this long.
constexpr guint cancelNoticeSeconds = 4;
bool cancelledFromBar = false;  // the cancel came from the bar's button
guint noticeSource = 0;         // hides the bar's notice

enum class Direction { Sending, Receiving };
Direction direction = Direction::Sending;
bool cancelled = false;          // the transfer was ended by Cancel or by the calculator's end
std::string receiveFolderShown;  // the folder of the armed receive, for the bar

bool busyShown = false;  // the actions and the bar as last set

void setActionEnabled(const char* name, bool enabled) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application), name);
    if (action) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
}

void endNotice() {
    if (noticeSource) g_source_remove(noticeSource);
    noticeSource = 0;
    if (cancelButton) gtk_widget_set_visible(cancelButton, TRUE);
}

void showBusy(bool busy) {
    if (busy == busyShown) return;
    busyShown = busy;
    endNotice();
    setActionEnabled("send-files", !busy);
    setActionEnabled("receive", !busy);
    setActionEnabled("cancel-transfer", busy);
    if (linkBar) gtk_widget_set_visible(linkBar, busy);
    if (!busy) barText.clear();
}

std::string baseName(const std::string& path) {
    gchar* base = g_path_get_basename(path.c_str());
    std::string name = base;
    g_free(base);
    return name;
}

std::string percentText(const LinkProgress& progress) {
    return std::to_string(progress.percent) + " %";
}

void updateBar(const LinkProgress& progress) {
    showBusy(progress.busy);
    if (!progress.busy || !progressBar) return;
    std::string text;
    if (progress.sending)
        text = progress.started ? "Sending " + progress.name + " " + percentText(progress)
                                : "Sending " + progress.name + ": waiting for the calculator";
    else if (progress.started && !progress.name.empty())
        text = "Receiving " + progress.name + " " + percentText(progress);
    else text = "Receiving into " + receiveFolderShown + ": waiting for the calculator";
    if (progress.started)
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progressBar), progress.percent / 100.0);
    else gtk_progress_bar_pulse(GTK_PROGRESS_BAR(progressBar));
    if (text != barText) {
        barText = text;
        gtk_progress_bar_set_text(GTK_PROGRESS_BAR(progressBar), text.c_str());
        gtk_widget_set_tooltip_text(progressBar, text.c_str());
    }
}

gboolean hideNotice(gpointer) {
    noticeSource = 0;
    endNotice();
    if (linkBar && !busyShown) gtk_widget_set_visible(linkBar, FALSE);
    return G_SOURCE_REMOVE;
}

// The user has just pressed the bar's Cancel: no box for it, the outcome in the bar (and on
// the terminal, as every message).
void showNoticeInBar(const std::string& heading, const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "abacore: %s: %s\n", heading.c_str(), text.c_str());
    if (!linkBar || !progressBar) return;
    endNotice();
    const std::string shown = heading + ": " + line;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progressBar), 0);
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(progressBar), shown.c_str());
    gtk_widget_set_tooltip_text(progressBar, shown.c_str());
    if (cancelButton) gtk_widget_set_visible(cancelButton, FALSE);
    gtk_widget_set_visible(linkBar, TRUE);
    noticeSource = g_timeout_add_seconds(cancelNoticeSeconds, hideNotice, nullptr);
}

void showKept(GtkMessageType type, const std::string& heading, const std::string& text);

// One message for everything a transfer (and the files refused before it) came to.
void showOutcome(const std::vector<LinkReport>& reports) {
    size_t good = 0;
    std::string text;
    for (const LinkReport& report : reports) {
        good += report.ok;
        text += (text.empty() ? "" : "\n") + report.text;
    }
    const bool sending = direction == Direction::Sending;
    GtkMessageType type = GTK_MESSAGE_INFO;
    std::string heading = sending ? "Sent to the calculator" : "Received from the calculator";
    if (cancelled) {
        heading = "The transfer was cancelled";
        if (good < reports.size()) type = GTK_MESSAGE_WARNING;
    } else if (good == 0) {
        heading = sending ? "Nothing was sent to the calculator"
                          : "Nothing was received from the calculator";
        type = GTK_MESSAGE_ERROR;
    } else if (good < reports.size()) {
        heading = "Not everything went through";
        type = GTK_MESSAGE_WARNING;
    }
    // Variables kept in memory need the user's choice of a folder: a box for them whatever the
    // cancel came from.
    const bool fromBar = cancelled && cancelledFromBar && unwrittenCount() == 0;
    cancelled = cancelledFromBar = false;
    if (fromBar) {
        showNoticeInBar(heading, text);
        return;
    }
    if (type != GTK_MESSAGE_INFO) text += "\n\nThe calculator keeps running.";
    if (unwrittenCount() > 0) showKept(type, heading, text);
    else showMessage(type, heading, text);
}

void showReports() {
    std::vector<LinkReport> reports;
    for (LinkReport report; takeLinkReport(report);) reports.push_back(std::move(report));
    if (!reports.empty()) showOutcome(reports);
}

// ---- received variables that could not be written: kept until the user says where, or
// discards them (asked twice). The calculator has sent them already.

enum : int { ResponseOtherFolder = 1, ResponseTryAgain = 2, ResponseDiscard = 3 };

// The last outcome shown with the question, for showing it again after a dialog cancelled.
GtkMessageType keptType = GTK_MESSAGE_WARNING;
std::string keptHeading, keptText;

bool usableFolder(const std::string& folder, std::string& reason);
void setChooserFolder(GtkFileChooserNative* chooser, const std::string& folder);

std::string keptNames() {
    const std::vector<std::string> names = unwrittenNames();
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

void forgetKeptDialog(GtkWidget* dialog, gpointer) {
    if (openDialog == GTK_WINDOW(dialog)) setOpenDialog(nullptr);
}

GtkWidget* keptDialog(GtkMessageType type, const std::string& heading, const std::string& text) {
    GtkWidget* dialog = gtk_message_dialog_new(
        mainWindow, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
        GTK_BUTTONS_NONE, "%s", heading.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), windowTitle);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    g_signal_connect(dialog, "destroy", G_CALLBACK(forgetKeptDialog), nullptr);
    return dialog;
}

void presentKeptDialog(GtkWidget* dialog, GtkWidget* focus) {
    gtk_window_set_default_widget(GTK_WINDOW(dialog), focus);
    gtk_window_set_focus(GTK_WINDOW(dialog), focus);
    setOpenDialog(GTK_WINDOW(dialog));
    gtk_window_present(GTK_WINDOW(dialog));
}

void writeKept(const std::string& folder) {
    std::string reason;
    if (!usableFolder(folder, reason)) {
        showKept(GTK_MESSAGE_ERROR, "Nothing was written", reason);
        return;
    }
    writeUnwrittenInto(folder);
    std::vector<LinkReport> reports;
    for (LinkReport report; takeLinkReport(report);) reports.push_back(std::move(report));
    size_t good = 0;
    std::string text;
    for (const LinkReport& report : reports) {
        good += report.ok;
        text += (text.empty() ? "" : "\n") + report.text;
    }
    if (unwrittenCount() == 0) {
        viewSettings.receiveFolder = folder;
        saveSettings();
        showMessage(GTK_MESSAGE_INFO, "The received variables are written", text);
    } else {
        showKept(good ? GTK_MESSAGE_WARNING : GTK_MESSAGE_ERROR,
                 good ? "Not everything was written" : "Nothing was written", text);
    }
}

void showKeptAgain() { showKept(keptType, keptHeading, keptText); }

// The folder a chooser's response accepted, "" for none (or one of no file of this computer).
std::string acceptedFolder(GtkNativeDialog* chooser, int response) {
    std::string folder;
    if (response != GTK_RESPONSE_ACCEPT) return folder;
    if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))) {
        if (gchar* path = g_file_get_path(file)) {
            folder = path;
            g_free(path);
        }
        g_object_unref(file);
    }
    return folder;
}

void onKeptFolderChosen(GtkNativeDialog* chooser, int response, gpointer) {
    const std::string folder = acceptedFolder(chooser, response);
    g_object_unref(chooser);
    if (folder.empty()) showKeptAgain();
    else writeKept(folder);
}

void chooseKeptFolder() {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new("Write Received Variables into Folder", mainWindow,
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Write", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    setChooserFolder(chooser, g_get_home_dir());
    g_signal_connect(chooser, "response", G_CALLBACK(onKeptFolderChosen), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void onDiscardResponse(GtkDialog* dialog, int response, gpointer) {
    gtk_window_destroy(GTK_WINDOW(dialog));
    if (response == GTK_RESPONSE_YES) discardUnwritten();
    else showKeptAgain();
}

void askDiscard() {
    const bool several = unwrittenCount() > 1;
    GtkWidget* dialog = keptDialog(
        GTK_MESSAGE_QUESTION, "Discard " + keptNames() + "?",
        std::string(several ? "They were" : "It was") +
            " received from the calculator but not written into any file; the calculator still "
            "has " +
            (several ? "them" : "it") + ", to send again.");
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Discard", GTK_RESPONSE_YES);
    GtkWidget* keep = gtk_dialog_add_button(GTK_DIALOG(dialog), "_Keep", GTK_RESPONSE_NO);
    g_signal_connect(dialog, "response", G_CALLBACK(onDiscardResponse), nullptr);
    presentKeptDialog(dialog, keep);
}

// From the main loop: the next dialog must not open inside the response of the one going.
gboolean keptAnswered(gpointer data) {
    switch (GPOINTER_TO_INT(data)) {
    case ResponseOtherFolder: chooseKeptFolder(); break;
    case ResponseTryAgain: writeKept(unwrittenFolder()); break;
    default: askDiscard(); break;
    }
    return G_SOURCE_REMOVE;
}

// Escape or the window's close asks whether to discard them, as Discard... does.
void onKeptResponse(GtkDialog* dialog, int response, gpointer) {
    gtk_window_destroy(GTK_WINDOW(dialog));
    const int choice = response == ResponseOtherFolder || response == ResponseTryAgain
                           ? response
                           : ResponseDiscard;
    g_idle_add(keptAnswered, GINT_TO_POINTER(choice));
}

void showKept(GtkMessageType type, const std::string& heading, const std::string& text) {
    keptType = type;
    keptHeading = heading;
    keptText = text;
    const bool several = unwrittenCount() > 1;
    const std::string question = keptNames() + (several ? " are" : " is") +
                                 " kept in memory, not written yet: choose another folder for " +
                                 (several ? "them" : "it") + ", or try " + unwrittenFolder() +
                                 " again.";
    std::fprintf(stderr, "abacore: %s: %s\n%s\n", heading.c_str(), text.c_str(), question.c_str());
    if (!mainWindow) return;
    GtkWidget* dialog = keptDialog(type, heading, text + "\n\n" + question);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Discard...", ResponseDiscard);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Try Again", ResponseTryAgain);
    GtkWidget* other =
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Choose Another _Folder...", ResponseOtherFolder);
    g_signal_connect(dialog, "response", G_CALLBACK(onKeptResponse), nullptr);
    presentKeptDialog(dialog, other);
}

std::string folderOfFile(const std::string& path) {
    gchar* folder = g_path_get_dirname(path.c_str());
    std::string result = folder;
    g_free(folder);
    return result;
}

void setChooserFolder(GtkFileChooserNative* chooser, const std::string& folder) {
    if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) return;
    GFile* file = g_file_new_for_path(folder.c_str());
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), file, nullptr);
    g_object_unref(file);
}

void addFilter(GtkFileChooserNative* chooser, const char* title, const char* pattern) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, title);
    gtk_file_filter_add_pattern(filter, pattern);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    g_object_unref(filter);
}

// The chosen files' paths; `remote` counts those that are no file of this computer.
std::vector<std::string> chosenFiles(GtkFileChooser* chooser, size_t& remote) {
    std::vector<std::string> names;
    remote = 0;
    GListModel* files = gtk_file_chooser_get_files(chooser);
    const guint count = files ? g_list_model_get_n_items(files) : 0;
    for (guint i = 0; i < count; ++i) {
        auto* file = G_FILE(g_list_model_get_item(files, i));
        if (gchar* path = g_file_get_path(file)) {
            names.emplace_back(path);
            g_free(path);
        } else {
            ++remote;
        }
        g_object_unref(file);
    }
    if (files) g_object_unref(files);
    return names;
}

void onSendChooserResponse(GtkNativeDialog* chooser, int response, gpointer) {
    size_t remote = 0;
    std::vector<std::string> names;
    if (response == GTK_RESPONSE_ACCEPT) names = chosenFiles(GTK_FILE_CHOOSER(chooser), remote);
    g_object_unref(chooser);
    if (response != GTK_RESPONSE_ACCEPT) return;
    if (names.empty()) {
        showMessage(GTK_MESSAGE_ERROR, "Nothing was sent to the calculator",
                    "Only files of this computer can be sent.");
        return;
    }
    viewSettings.sendFolder = folderOfFile(names.front());
    saveSettings();
    sendFiles(names);
}

// The folder must be one this user can write into: a receive into any other would only fail
// at its end, with the calculator's variables sent for nothing.
bool usableFolder(const std::string& folder, std::string& reason) {
    if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
        reason = "\"" + folder + "\" is not a folder.";
        return false;
    }
    if (g_access(folder.c_str(), W_OK) != 0) {
        reason = "The folder \"" + folder + "\" cannot be written into (" + g_strerror(errno) +
                 "). Choose another one.";
        return false;
    }
    return true;
}

void onReceiveChooserResponse(GtkNativeDialog* chooser, int response, gpointer) {
    const std::string folder = acceptedFolder(chooser, response);
    g_object_unref(chooser);
    if (response != GTK_RESPONSE_ACCEPT) return;
    if (folder.empty()) {
        showMessage(GTK_MESSAGE_ERROR, "Nothing can be received there",
                    "Only a folder of this computer can take the calculator's variables.");
        return;
    }
    receiveInto(folder);
}

// The button hides itself and opens the message: from the main loop, after its click is over
// (GTK 4.8 otherwise keeps the click's state, and the menu's popover then fails to open).
gboolean cancelLater(gpointer) {
    if (!linkIdle()) cancelledFromBar = true;
    cancelTransfer();
    return G_SOURCE_REMOVE;
}

void onCancelClicked(GtkButton*, gpointer) { g_idle_add(cancelLater, nullptr); }

void forgetLinkBar(GtkWidget*, gpointer) {
    if (noticeSource) g_source_remove(noticeSource);
    noticeSource = 0;
    linkBar = progressBar = cancelButton = nullptr;
}

}  // namespace

GtkWidget* buildLinkBar() {
    linkBar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_margin_start(linkBar, 6);
    gtk_widget_set_margin_end(linkBar, 6);
    gtk_widget_set_margin_top(linkBar, 4);
    gtk_widget_set_margin_bottom(linkBar, 4);
    progressBar = gtk_progress_bar_new();
    gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(progressBar), TRUE);
    gtk_progress_bar_set_ellipsize(GTK_PROGRESS_BAR(progressBar), PANGO_ELLIPSIZE_END);
    gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(progressBar), 0.05);
    gtk_widget_set_hexpand(progressBar, TRUE);
    gtk_widget_set_valign(progressBar, GTK_ALIGN_CENTER);
    gtk_box_append(GTK_BOX(linkBar), progressBar);
    cancelButton = gtk_button_new_with_label("Cancel");
    g_signal_connect(cancelButton, "clicked", G_CALLBACK(onCancelClicked), nullptr);
    gtk_widget_set_tooltip_text(cancelButton, "End the transfer");
    gtk_box_append(GTK_BOX(linkBar), cancelButton);
    gtk_widget_set_visible(linkBar, FALSE);
    g_signal_connect(linkBar, "destroy", G_CALLBACK(forgetLinkBar), nullptr);
    busyShown = true;  // so that showBusy sets the actions
    showBusy(false);
    return linkBar;
}

void sendFiles(const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "\"" : ", \"") + name + "\"";
    if (!calculatorRunning()) {
        showMessage(GTK_MESSAGE_ERROR, "No calculator is running",
                    listed + (names.size() > 1 ? " are" : " is") +
                        " not sent: start a calculator first (Open ROM... or Run the demo).");
        return;
    }
    if (!linkIdle()) {
        showMessage(GTK_MESSAGE_ERROR, "Another transfer is under way",
                    listed + (names.size() > 1 ? " are" : " is") +
                        " not sent. Wait for the transfer to end, or cancel it first.");
        return;
    }
    direction = Direction::Sending;
    cancelled = false;
    armSendFiles(names);  // refused files are reported, and shown with the transfer's outcome
    pollLinkCable();
}

void receiveInto(const std::string& folder) {
    if (!calculatorRunning()) {
        showMessage(GTK_MESSAGE_ERROR, "No calculator is running",
                    "Start a calculator first (Open ROM... or Run the demo).");
        return;
    }
    if (!linkIdle()) {
        showMessage(GTK_MESSAGE_ERROR, "Another transfer is under way",
                    "Wait for it to end, or cancel it first.");
        return;
    }
    std::string reason;
    if (!usableFolder(folder, reason)) {
        showMessage(GTK_MESSAGE_ERROR, "Nothing can be received there", reason);
        return;
    }
    viewSettings.receiveFolder = folder;
    saveSettings();
    direction = Direction::Receiving;
    cancelled = false;
    receiveFolderShown = baseName(folder);
    armReceiveInto(folder);
    pollLinkCable();
}

void chooseFilesToSend() {
    if (!mainWindow || !linkIdle()) return;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Send to Calculator", mainWindow, GTK_FILE_CHOOSER_ACTION_OPEN, "_Send", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), TRUE);
    addFilter(chooser, "TI-85 calculator files", "*.85?");
    addFilter(chooser, "All files", "*");
    setChooserFolder(chooser, viewSettings.sendFolder);
    g_signal_connect(chooser, "response", G_CALLBACK(onSendChooserResponse), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void chooseReceiveFolder() {
    if (!mainWindow || !linkIdle()) return;
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new("Receive into Folder", mainWindow,
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Receive", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    setChooserFolder(chooser, viewSettings.receiveFolder.empty() ? g_get_home_dir()
                                                                 : viewSettings.receiveFolder);
    g_signal_connect(chooser, "response", G_CALLBACK(onReceiveChooserResponse), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void cancelTransfer() {
    if (linkIdle()) return;
    cancelled = true;
    cancelLink();
    pollLinkCable();
}

void pollLinkCable() {
    pollLink();
    updateBar(linkProgress());
    if (linkIdle()) showReports();
}

void endLinkCable(bool showOutcomeNow) {
    if (!linkIdle()) {
        cancelled = true;
        cancelLink();
    }
    if (showOutcomeNow) {
        pollLinkCable();
        return;
    }
    for (LinkReport report; takeLinkReport(report);) {
    }
    cancelled = cancelledFromBar = false;
    showBusy(false);
    // The program ends: what is kept gets its folder once more, and what is left is said.
    if (unwrittenCount() == 0) return;
    writeUnwrittenInto(unwrittenFolder());
    for (LinkReport report; takeLinkReport(report);)
        std::fprintf(stderr, "abacore: %s\n", report.text.c_str());
    if (unwrittenCount() > 0)
        std::fprintf(stderr,
                     "abacore: not written, lost with the program's end: %s (received from the "
                     "calculator, which still has them).\n",
                     keptNames().c_str());
    discardUnwritten();
}
