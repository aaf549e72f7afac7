// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Screen capture in the window: Save screenshot... (a PNG through the file chooser, by default
// abacore-YYYYMMDD-HHMMSS.png in the user's Pictures folder), Copy screen (the same picture on
// the clipboard as a texture), Record GIF (an animated GIF of every change of the LCD, "REC"
// in the header bar meanwhile) and the picture size for all three (1x to 8x, remembered). The
// pictures are the LCD in the window's colours at the moment of asking; the files come from
// the portable capture (frontend/capture/capture.h), which writes each beside its name and puts it
// in place whole. The recording takes the LCD's picture on every tick of the 50 ms timer and ends
// when the program does.
// (frontend/capture/lcd_view.h shows the grey shades at the contrast in the hardware timing
// mode).

#include <cstdio>
#include <vector>

#include "frontend/capture/capture.h"
#include "frontend/capture/lcd_picture.h"
#include "frontend/capture/lcd_view.h"
#include "frontend/gtk/gtk_program.h"
#include "hardware/lcd.h"

namespace {

GtkWidget* recordingMark = nullptr;  // "REC" in the header bar

// The picture and its look at the moment the user asked, kept while the chooser is open.
struct Shot {
    LcdView view;
    unsigned scale;
};

LcdColours windowColours() {
    const SchemeColours colours = schemeColours(viewSettings.colours);
    return LcdColours{colours.lit, colours.dark};
}

unsigned pictureScale() {
    const unsigned scale = viewSettings.pictureScale;
    return scale >= minPictureScale && scale <= maxPictureScale ? scale : defaultPictureScale;
}

Shot* takeShot() {
    auto* shot = new Shot;
    takeLcdView(shot->view, windowColours());
    shot->scale = pictureScale();
    return shot;
}

// With no calculator running there is no screen to take (the skin's notice is no LCD).
bool screenToCapture() {
    if (calculatorRunning()) return true;
    showMessage(GTK_MESSAGE_ERROR, "There is no screen to capture",
                "No calculator is running: start one first (Open ROM... or Run the demo).");
    return false;
}

void setActionState(const char* name, GVariant* state) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application), name);
    if (action) g_simple_action_set_state(G_SIMPLE_ACTION(action), state);
}

// "REC" and the menu's check as the recording runs or not.
void showRecording() {
    const bool recording = gifRecordingActive();
    if (recordingMark) gtk_widget_set_visible(recordingMark, recording);
    setActionState("record-gif", g_variant_new_boolean(recording));
}

// The user's Pictures folder, or the home folder when there is none.
std::string picturesFolder() {
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (pictures && g_file_test(pictures, G_FILE_TEST_IS_DIR)) return pictures;
    return g_get_home_dir();
}

using ChosenFile = void (*)(const std::string& fileName, Shot* shot);

struct Choice {
    ChosenFile chosen;
    Shot* shot;
};

void deleteChoice(gpointer data) {
    auto* choice = static_cast<Choice*>(data);
    delete choice->shot;
    delete choice;
}

// The choice goes with the chooser (deleteChoice), answered or not.
void onChooserResponse(GtkNativeDialog* chooser, int response, gpointer data) {
    auto* choice = static_cast<Choice*>(data);
    std::string fileName;
    bool remote = false;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))) {
            gchar* path = g_file_get_path(file);
            remote = !path;
            if (path) fileName = path;
            g_free(path);
            g_object_unref(file);
        }
    }
    if (remote)
        showMessage(GTK_MESSAGE_ERROR, "Nothing was saved",
                    "Only a file of this computer can take the picture.");
    else if (!fileName.empty()) choice->chosen(fileName, choice->shot);
    g_object_unref(chooser);
}

// The save dialog with the capture's default name (by the local clock) in the Pictures folder.
void chooseFile(const char* title, const char* extension, const char* filterName, ChosenFile chosen,
                Shot* shot) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title, mainWindow, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, filterName);
    gtk_file_filter_add_suffix(filter, extension + 1);
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    g_object_unref(filter);
    GFile* folder = g_file_new_for_path(picturesFolder().c_str());
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder, nullptr);
    g_object_unref(folder);
    const std::string name = captureFileName(localCaptureTime(), extension);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
    auto* choice = new Choice{chosen, shot};
    g_object_set_data_full(G_OBJECT(chooser), "abacore-choice", choice, deleteChoice);
    g_signal_connect(chooser, "response", G_CALLBACK(onChooserResponse), choice);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void saveShot(const std::string& fileName, Shot* shot) {
    if (saveLcdView(fileName.c_str(), shot->view, shot->scale)) {
        std::fprintf(stderr, "abacore: Screenshot saved: %s\n", fileName.c_str());
        return;
    }
    showMessage(GTK_MESSAGE_ERROR, "The screenshot was not saved",
                std::string(captureFailureMessage()) + " The calculator keeps running.");
}

// The recording starts with the screen as it is once the file is chosen.
void startRecording(const std::string& fileName, Shot* shot) {
    takeLcdView(shot->view, windowColours());
    if (!startGifView(fileName.c_str(), shot->view, shot->scale))
        showMessage(GTK_MESSAGE_ERROR, "The recording was not started",
                    std::string(captureFailureMessage()) + " The calculator keeps running.");
    showRecording();
}

void reportStopped(bool saved, bool inWindow) {
    if (saved) {
        std::fprintf(stderr, "abacore: Recording saved: %s (%u frames)\n", gifRecordingName(),
                     unsigned(gifRecordingFrames()));
        return;
    }
    const std::string text =
        std::string(captureFailureMessage()) + " The calculator keeps running.";
    if (inWindow) showMessage(GTK_MESSAGE_ERROR, "The recording was stopped", text);
    else std::fprintf(stderr, "abacore: %s\n", captureFailureMessage());
}

void stopRecording() {
    reportStopped(stopGifRecording(), true);
    showRecording();
}

// The texture's bytes: 0xAARRGGBB words, as the machine stores them.
GdkMemoryFormat wordFormat() {
    return G_BYTE_ORDER == G_LITTLE_ENDIAN ? GDK_MEMORY_B8G8R8A8 : GDK_MEMORY_A8R8G8B8;
}

void forgetRecordingMark(GtkWidget*, gpointer) { recordingMark = nullptr; }

}  // namespace

GtkWidget* buildRecordingMark() {
    recordingMark = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(recordingMark),
                         "<span foreground=\"#D01010\" weight=\"bold\">\xE2\x97\x8F REC</span>");
    gtk_widget_set_tooltip_text(recordingMark, "Recording a GIF (Ctrl+G stops it)");
    gtk_widget_set_visible(recordingMark, FALSE);
    g_signal_connect(recordingMark, "destroy", G_CALLBACK(forgetRecordingMark), nullptr);
    showRecording();
    return recordingMark;
}

void saveScreenshot() {
    if (!mainWindow || !screenToCapture()) return;
    chooseFile("Save Screenshot", ".png", "PNG pictures", saveShot, takeShot());
}

void copyScreen() {
    if (!mainWindow || !screenToCapture()) return;
    Shot* shot = takeShot();
    const uint32_t width = lcdWidth * shot->scale, height = lcdHeight * shot->scale;
    std::vector<uint32_t> pixels(size_t{width} * height);
    expandLcdView(shot->view, width, height, pixels.data(), width, 0xFF000000);
    delete shot;
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size() * sizeof(uint32_t));
    GdkTexture* texture = gdk_memory_texture_new(int(width), int(height), wordFormat(), bytes,
                                                 width * sizeof(uint32_t));
    g_bytes_unref(bytes);
    gdk_clipboard_set_texture(gtk_widget_get_clipboard(GTK_WIDGET(mainWindow)), texture);
    g_object_unref(texture);
}

void toggleRecording() {
    if (gifRecordingActive()) {
        stopRecording();
        return;
    }
    showRecording();  // the check stays off until a recording runs
    if (!mainWindow || !screenToCapture()) return;
    chooseFile("Record GIF", ".gif", "GIF animations", startRecording, takeShot());
}

void setPictureScale(unsigned scale) {
    if (scale < minPictureScale || scale > maxPictureScale) return;
    viewSettings.pictureScale = scale;
    const gchar text[2] = {char('0' + scale), 0};
    setActionState("picture-scale", g_variant_new_string(text));
    saveSettings();
}

void recordingTick() {
    if (!gifRecordingActive()) return;
    static LcdView view;
    takeLcdView(view, windowColours());
    if (recordGifView(view)) return;
    showRecording();
    showMessage(GTK_MESSAGE_ERROR, "The recording was stopped",
                std::string(captureFailureMessage()) + " The calculator keeps running.");
}

void endRecording() {
    if (!gifRecordingActive()) return;
    reportStopped(stopGifRecording(), false);
    showRecording();
}
