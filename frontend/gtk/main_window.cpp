// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window: a fixed-size window of the calculator picture at the chosen scale (with the
// link cable's bar under it while a transfer is armed), a header bar with the title (and the
// speed when it is not the calculator's), what runs under it, the menu button and "REC" while a
// GIF is recorded, the same menu on the right mouse button, the mouse on the key tracker, files
// dropped on it, and the actions of the menu with their shortcuts. The menu offers only the
// scales at which the window fits its monitor's work area; the others stand greyed with the
// reason.

#include <algorithm>
#include <cstdio>

#include "frontend/gtk/gtk_program.h"
#include "frontend/input/key_tracker.h"
#include "frontend/input/pc_keyboard.h"
#include "frontend/session/closing.h"
#include "frontend/session/emulation_control.h"
#include "frontend/session/timing_session.h"
#include "frontend/startup/program_options.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

// Builds the main window and routes its input to the rest of the program. setupActions has to
// register the action table first, because createMainWindow sets the states of those actions from
// viewSettings before it builds the widgets. One menu model feeds both the header button's popover
// and the right-click popover; menu choices and shortcuts end in the action handlers, which change
// viewSettings, save it and refresh what is shown. Mouse positions are converted to picture
// coordinates and given to keyTracker, and dropped files go to offerDroppedFiles. The file-level
// widget pointers tie these parts together: they are null before the window is built and again
// after it is destroyed, so code that can run at such a time tests them first.
GtkWindow* mainWindow = nullptr;
GtkWidget* calculatorArea = nullptr;
// Set through setOpenDialog and not owned here; presentProgram raises this window after the main
// one.
GtkWindow* openDialog = nullptr;

namespace {

GtkWidget* contextMenu = nullptr;
GtkWidget* headerMenuButton = nullptr;
GMenuModel* menuModel = nullptr;  // the menu both popovers show
GtkWidget* titleLabel = nullptr;
GtkWidget* subtitleLabel = nullptr;
GMenu* scaleSection = nullptr;  // the menu's Scale entries, made again when what fits changes
// Where the drag began, in the area's coordinates. GTK reports a drag's movement as an offset from
// this point, so onDragUpdate needs it to find the pointer.
double dragStartX = 0, dragStartY = 0;

// ---- the scales that fit ----

// The window around the picture (header bar, frame, the link cable's bar), measured once the
// window is on the screen; an allowance before.
constexpr int chromeAllowanceWidth = 12, chromeAllowanceHeight = 60;

// Returns a reference that the caller must release, or null when there is no display or monitor.
// Until the main window has a surface, the first monitor of the display stands in for it.
GdkMonitor* windowMonitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkSurface* surface = mainWindow ? gtk_native_get_surface(GTK_NATIVE(mainWindow)) : nullptr;
    if (surface) {
        // This call lends the monitor, so a reference is added; g_list_model_get_item below
        // already returns one of its own. Both paths thus give the caller the same duty to unref.
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface))
            return GDK_MONITOR(g_object_ref(monitor));
    }
    GListModel* monitors = gdk_display_get_monitors(display);
    gpointer first = monitors ? g_list_model_get_item(monitors, 0) : nullptr;
    return first ? GDK_MONITOR(first) : nullptr;
}

// The monitor's work area (without panels and docks where the desktop says so), else its
// whole size; false without a monitor.
bool workArea(GdkRectangle& area) {
    GdkMonitor* monitor = windowMonitor();
    if (!monitor) return false;
    // The whole monitor is the starting value, which the X11 call below narrows to the work area;
    // on other backends it stays.
    gdk_monitor_get_geometry(monitor, &area);
#ifdef GDK_WINDOWING_X11
    // The macro only says that GTK was built with X11 support. The same build can run on Wayland,
    // so the monitor's type has to be tested at run time as well.
    if (GDK_IS_X11_MONITOR(monitor)) gdk_x11_monitor_get_workarea(monitor, &area);
#endif
    g_object_unref(monitor);
    return area.width > 0 && area.height > 0;
}

// Gives what the window needs beyond the picture, as the surface's size less the drawing area's. A
// surface of 412 by 560 around an area of 400 by 500 gives 12 and 60.
void chromeSize(int& width, int& height) {
    width = chromeAllowanceWidth;
    height = chromeAllowanceHeight;
    GdkSurface* surface = mainWindow ? gtk_native_get_surface(GTK_NATIVE(mainWindow)) : nullptr;
    // Sizes mean nothing until the area is mapped and laid out, so the allowances set above remain
    // the answer until then.
    if (!surface || !calculatorArea || !gtk_widget_get_mapped(calculatorArea)) return;
    const int areaWidth = gtk_widget_get_width(calculatorArea);
    const int areaHeight = gtk_widget_get_height(calculatorArea);
    if (areaWidth <= 0 || areaHeight <= 0) return;
    width = std::max(0, gdk_surface_get_width(surface) - areaWidth);
    height = std::max(0, gdk_surface_get_height(surface) - areaHeight);
}

// Tests both directions, and an exact fit counts as fitting. A skin of 300 by 600 at scale 2 with
// the allowance of 12 by 60 needs 612 by 1260, which is too tall for an area of 1920 by 1080.
bool scaleFits(uint32_t scale, const GdkRectangle& area) {
    int chromeWidth, chromeHeight;
    chromeSize(chromeWidth, chromeHeight);
    return gtkSkin.width * int(scale) + chromeWidth <= area.width &&
           gtkSkin.height * int(scale) + chromeHeight <= area.height;
}

// 1 when even that does not fit, or nothing is known of the screen.
uint32_t largestFittingScale() {
    GdkRectangle area{};
    // An unknown work area sets no limit: the result is then the largest scale, so that no menu
    // entry is greyed and no shortcut is refused.
    if (!workArea(area)) return maxWindowScale;
    // Counts down from the largest scale, so the first one that fits is the answer. Scale 1 is the
    // floor and is returned without being tested.
    uint32_t scale = maxWindowScale;
    while (scale > 1 && !scaleFits(scale, area)) --scale;
    return scale;
}

// Refills the same GMenu object instead of making a new one, so both popovers follow through the
// model's change signals. It does nothing before buildMenu has set scaleSection or after the
// window is gone.
void updateScaleEntries() {
    if (!scaleSection) return;
    const uint32_t largest = largestFittingScale();
    g_menu_remove_all(scaleSection);
    for (uint32_t scale = 1; scale <= maxWindowScale; ++scale) {
        // One character holds the scale here, in changeScale and in showAtScale, so maxWindowScale
        // must not exceed 9.
        const std::string digit(1, char('0' + scale));
        if (scale <= largest)
            g_menu_append(scaleSection, ("_" + digit + "x").c_str(),
                          ("app.scale::" + digit).c_str());
        else
            g_menu_append(scaleSection, (digit + "x: too large for this screen").c_str(),
                          "app.scale-too-large");
    }
}

// ---- the menu's actions ----

void activateOpenRom(GSimpleAction*, GVariant*, gpointer) { chooseRomFile(); }
void activateDemo(GSimpleAction*, GVariant*, gpointer) {
    dismissNoRomDialog();
    switchCalculator(demoChoice());
}
void activateSendFiles(GSimpleAction*, GVariant*, gpointer) { chooseFilesToSend(); }
void activateReceive(GSimpleAction*, GVariant*, gpointer) { chooseReceiveFolder(); }
void activateCancelTransfer(GSimpleAction*, GVariant*, gpointer) { cancelTransfer(); }
void activateSaveScreenshot(GSimpleAction*, GVariant*, gpointer) { saveScreenshot(); }
void activateCopyScreen(GSimpleAction*, GVariant*, gpointer) { copyScreen(); }
void activateRecordGif(GSimpleAction*, GVariant*, gpointer) { toggleRecording(); }
void activateKeyboard(GSimpleAction*, GVariant*, gpointer) { showKeyboardHelp(); }
void activateDebugger(GSimpleAction*, GVariant*, gpointer) { showDebugger(); }
void activateAbout(GSimpleAction*, GVariant*, gpointer) { showAbout(); }
// Takes the same way as the window's close button, so that quitting from the menu or by shortcut
// goes through the close sequence too.
void activateQuit(GSimpleAction*, GVariant*, gpointer) {
    if (mainWindow) closeRequested();
}

// A scale too large for the screen (its shortcut) is refused with the bell.
void changeScale(GSimpleAction*, GVariant* value, gpointer) {
    const gchar* text = g_variant_get_string(value, nullptr);
    // Accepts exactly one digit in range: "2" passes, "12" fails on its second character, and an
    // empty string fails because its terminator is below '1'.
    if (!text || text[0] < '1' || text[0] > char('0' + maxWindowScale) || text[1]) return;
    const auto scale = uint32_t(text[0] - '0');
    // Measured again here because the shortcuts reach this handler without the menu, whose entries
    // for such scales are disabled. Returning early leaves the action's state alone, so the menu
    // keeps its mark on the current scale.
    if (scale > largestFittingScale()) {
        std::fprintf(stderr, "abacore: the window at %ux does not fit the screen\n", scale);
        if (mainWindow) gtk_widget_error_bell(GTK_WIDGET(mainWindow));
        return;
    }
    showAtScale(scale, true);
}

// Accepts a single digit from 1 to 8, the same range as the row of buttons that buildMenu makes;
// any other text is ignored.
void changePictureScale(GSimpleAction*, GVariant* value, gpointer) {
    const gchar* text = g_variant_get_string(value, nullptr);
    if (!text || text[0] < '1' || text[0] > '8' || text[1]) return;
    setPictureScale(unsigned(text[0] - '0'));
}

// The menu's targets "grey-green" and "classic" must match what lcdColoursName returns, since a
// name that matches neither scheme changes nothing.
void changeColours(GSimpleAction* action, GVariant* value, gpointer) {
    const gchar* text = g_variant_get_string(value, nullptr);
    if (g_strcmp0(text, lcdColoursName(LcdScheme::Classic)) == 0)
        viewSettings.colours = LcdScheme::Classic;
    else if (g_strcmp0(text, lcdColoursName(LcdScheme::GreyGreen)) == 0)
        viewSettings.colours = LcdScheme::GreyGreen;
    else return;
    // With a change-state handler connected, GIO leaves it to the handler to accept the new value.
    // Without this call the menu's mark would stay on the old choice.
    g_simple_action_set_state(action, value);
    saveSettings();
    if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
    refreshSlotPictures();  // the quick slots' pictures in the new colours
}

// The speed applies at once; the timing mode restarts the running calculator's thread in the
// new mode, the machine as it stands.
void changeSpeed(GSimpleAction* action, GVariant* value, gpointer) {
    const gchar* text = g_variant_get_string(value, nullptr);
    for (EmulationSpeed speed : {EmulationSpeed::Calculator, EmulationSpeed::Double,
                                 EmulationSpeed::Quadruple, EmulationSpeed::Unlimited}) {
        // A text that names no speed matches in no round of the loop, so setting, state and title
        // all stay as they were.
        if (g_strcmp0(text, speedName(speed)) != 0) continue;
        // Must be set before showSpeedInTitle below, which reads the speed from viewSettings.
        viewSettings.speed = speed;
        setEmulationSpeed(speed);
        g_simple_action_set_state(action, value);
        saveSettings();
        showSpeedInTitle();
    }
}

void changeTiming(GSimpleAction* action, GVariant* value, gpointer) {
    const gchar* text = g_variant_get_string(value, nullptr);
    // KeyEvents is the starting value, so the tests below only have to switch to Hardware or turn
    // away a name that is neither.
    TimingMode mode = TimingMode::KeyEvents;
    if (g_strcmp0(text, timingName(TimingMode::Hardware)) == 0) mode = TimingMode::Hardware;
    else if (g_strcmp0(text, timingName(TimingMode::KeyEvents)) != 0) return;
    // The switch comes before anything is recorded. If it fails, the setting, the saved file and
    // the menu's mark all still name the old mode.
    if (!changeTimingMode(mode)) {
        showMessage(GTK_MESSAGE_ERROR, "The timing could not be changed",
                    "The calculator's thread could not be stopped or started again.");
        return;
    }
    viewSettings.timing = mode;
    g_simple_action_set_state(action, value);
    saveSettings();
    // The title names a speed only under hardware timing, so changing the mode can add or remove
    // that text though the speed is the same.
    showSpeedInTitle();
    if (calculatorArea) gtk_widget_queue_draw(calculatorArea);
}

// Each entry gives name, activate handler, parameter type, initial state and change-state handler.
// The "s" entries need no activate handler: GIO passes their target on to change-state when the
// state has the same type. States are written in GVariant text format, hence the inner quotes.
// record-gif has a boolean state and also an activate handler, so GIO does not toggle it by
// itself.
const GActionEntry actionEntries[] = {
    {"open-rom", activateOpenRom, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"demo", activateDemo, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"send-files", activateSendFiles, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"receive", activateReceive, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"cancel-transfer", activateCancelTransfer, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"save-screenshot", activateSaveScreenshot, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"copy-screen", activateCopyScreen, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"record-gif", activateRecordGif, nullptr, "false", nullptr, {0, 0, 0}},
    {"picture-scale", nullptr, "s", "'3'", changePictureScale, {0, 0, 0}},
    {"scale", nullptr, "s", "'1'", changeScale, {0, 0, 0}},
    {"scale-too-large", nullptr, nullptr, nullptr, nullptr, {0, 0, 0}},  // always greyed
    {"lcd-colours", nullptr, "s", "'grey-green'", changeColours, {0, 0, 0}},
    {"speed", nullptr, "s", "'calculator'", changeSpeed, {0, 0, 0}},
    {"timing", nullptr, "s", "'keys'", changeTiming, {0, 0, 0}},
    {"keyboard", activateKeyboard, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"debugger", activateDebugger, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"about", activateAbout, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"quit", activateQuit, nullptr, nullptr, nullptr, {0, 0, 0}},
};

// Sets the state directly, without running the action's change-state handler, so showing a loaded
// setting neither applies nor saves it again. A name that is not registered is skipped without a
// message.
void setActionState(const char* name, GVariant* state) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application), name);
    if (action) g_simple_action_set_state(G_SIMPLE_ACTION(action), state);
}

// Returns a new reference that the caller must release. The text after "::" in an action name is
// its string target, which GTK compares with the action's state to mark the current choice.
GMenuModel* buildMenu() {
    GMenu* menu = g_menu_new();
    GMenu* files = g_menu_new();
    g_menu_append(files, "_Open ROM...", "app.open-rom");
    g_menu_append(files, "Run the _demo", "app.demo");
    appendRecentMenu(files);
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(files));
    GMenu* link = g_menu_new();
    g_menu_append(link, "Send _file to calculator...", "app.send-files");
    g_menu_append(link, "_Receive from calculator...", "app.receive");
    g_menu_append(link, "Cancel _transfer", "app.cancel-transfer");
    g_menu_append_section(menu, "Link cable", G_MENU_MODEL(link));
    GMenu* capture = g_menu_new();
    g_menu_append(capture, "_Save screenshot...", "app.save-screenshot");
    g_menu_append(capture, "_Copy screen", "app.copy-screen");
    g_menu_append(capture, "Record G_IF...", "app.record-gif");
    g_menu_append_section(menu, "Screen capture", G_MENU_MODEL(capture));
    // The picture size of all three: one row of buttons, so that the menu fits a small screen.
    GMenu* sizes = g_menu_new();
    for (char scale = '1'; scale <= '8'; ++scale) {
        const std::string label = std::string(1, scale) + "x";
        const std::string action = std::string("app.picture-scale::") + scale;
        g_menu_append(sizes, label.c_str(), action.c_str());
    }
    GMenuItem* sizeSection = g_menu_item_new_section("Picture size", G_MENU_MODEL(sizes));
    // The hint makes GTK lay the section out as a row of buttons; it has to be set on the
    // section's item, not on the entries.
    g_menu_item_set_attribute(sizeSection, "display-hint", "s", "horizontal-buttons");
    g_menu_append_item(capture, sizeSection);
    g_object_unref(sizeSection);
    g_object_unref(sizes);
    GMenu* scale = g_menu_new();
    // A borrowed pointer: the reference made here is released at the end of this function, and the
    // menu keeps the section alive after that.
    scaleSection = scale;
    updateScaleEntries();
    g_menu_append_section(menu, "Scale", G_MENU_MODEL(scale));
    GMenu* colours = g_menu_new();
    g_menu_append(colours, "_Grey-green", "app.lcd-colours::grey-green");
    g_menu_append(colours, "C_lassic (white on black)", "app.lcd-colours::classic");
    g_menu_append_section(menu, "LCD colours", G_MENU_MODEL(colours));
    GMenu* speed = g_menu_new();
    g_menu_append(speed, "Calculator", "app.speed::calculator");
    g_menu_append(speed, "2x", "app.speed::2x");
    g_menu_append(speed, "4x", "app.speed::4x");
    g_menu_append(speed, "Unli_mited", "app.speed::unlimited");
    g_menu_append_section(menu, "Speed", G_MENU_MODEL(speed));
    GMenu* timing = g_menu_new();
    g_menu_append(timing, "Key _events (Abacore 1.0)", "app.timing::keys");
    g_menu_append(timing, "_Hardware timer", "app.timing::hardware");
    g_menu_append_section(menu, "Timing", G_MENU_MODEL(timing));
    appendStateMenu(menu);
    GMenu* help = g_menu_new();
    g_menu_append(help, "De_bugger", "app.debugger");
    g_menu_append(help, "_Keyboard", "app.keyboard");
    g_menu_append(help, "_About Abacore", "app.about");
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(help));
    GMenu* quit = g_menu_new();
    g_menu_append(quit, "_Quit", "app.quit");
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(quit));
    // Each parent menu holds its own reference to its sections, so the local ones are released
    // here; sizes was released above.
    for (GMenu* section : {files, link, capture, scale, colours, speed, timing, help, quit})
        g_object_unref(section);
    return G_MENU_MODEL(menu);
}

// ---- the mouse ----

void pressAt(double x, double y) {
    // Converts area to picture coordinates, then maps only x through tableXOf for the tracker; y
    // is passed on as it is. altInterrupted is called for a press but not for the moves that
    // follow in trackAt.
    int32_t pictureX, pictureY;
    areaToPicture(x, y, pictureX, pictureY);
    altInterrupted();
    keyTracker.press(tableXOf(gtkSkin, pictureX), pictureY);
}

void trackAt(double x, double y) {
    int32_t pictureX, pictureY;
    areaToPicture(x, y, pictureX, pictureY);
    keyTracker.track(tableXOf(gtkSkin, pictureX), pictureY);
}

// The drag gesture begins as soon as the button goes down, before any movement, so a plain click
// presses a key too.
void onDragBegin(GtkGestureDrag*, double x, double y, gpointer) {
    dragStartX = x;
    dragStartY = y;
    pressAt(x, y);
}

void onDragUpdate(GtkGestureDrag*, double dx, double dy, gpointer) {
    // A drag begun at 100, 50 with an offset of 5, -3 is tracked at 105, 47.
    trackAt(dragStartX + dx, dragStartY + dy);
}

void onDragEnd(GtkGestureDrag*, double, double, gpointer) { keyTracker.release(); }

// A gesture taken away (by a grab, say) lets go of the key as a release would.
void onDragCancel(GtkGesture*, GdkEventSequence*, gpointer) { keyTracker.release(); }

void onContextClick(GtkGestureClick*, int, double x, double y, gpointer) {
    if (!contextMenu) return;
    // The click's position is already in the coordinates of the area, which is the popover's
    // parent, so it needs no conversion.
    GdkRectangle point{int(x), int(y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(contextMenu), &point);
    gtk_popover_popup(GTK_POPOVER(contextMenu));
}

// ---- files dropped on the window ----

gboolean onDrop(GtkDropTarget*, const GValue* value, double, double, gpointer) {
    if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) return FALSE;
    auto* files = static_cast<GdkFileList*>(g_value_get_boxed(value));
    GSList* list = files ? gdk_file_list_get_files(files) : nullptr;
    // FALSE tells GTK that the drop was not accepted; nothing has been read or shown at this
    // point.
    if (!list) return FALSE;
    std::vector<std::string> names;
    bool remote = false;
    for (GSList* item = list; item; item = item->next) {
        gchar* path = g_file_get_path(G_FILE(item->data));
        if (path) names.emplace_back(path);
        // g_file_get_path gives null for a file without a local path. One such file refuses the
        // whole drop, whereas localFiles in main.cpp leaves out just the remote ones.
        remote = remote || !path;
        g_free(path);
    }
    // Frees the list's links only; the files in it belong to the GdkFileList.
    g_slist_free(list);
    if (remote) {
        showMessage(GTK_MESSAGE_ERROR, "This file cannot be used",
                    "Only files of this computer can be dropped on the calculator.");
        // The drop counts as handled, since the user has been given the reason.
        return TRUE;
    }
    offerDroppedFiles(names);
    return TRUE;
}

// ---- the window ----

gboolean openMenu(GtkWidget*, GVariant*, gpointer menuButton) {
    // Reached by the F10 shortcut; TRUE marks the key as used, so it goes no further.
    gtk_menu_button_popup(GTK_MENU_BUTTON(menuButton));
    return TRUE;
}

gboolean onCloseRequest(GtkWindow*, gpointer) {
    closeRequested();
    return TRUE;  // the close sequence destroys the window when it is done
}

// The menu is the area's child: it goes before the area.
void onAreaDestroy(GtkWidget*, gpointer) {
    // The popover was attached with gtk_widget_set_parent, so no container detaches it, and GTK
    // warns when a widget is finalized with a child left. The null pointer makes onContextClick
    // and rebuildMenus skip it from then on.
    if (contextMenu) gtk_widget_unparent(contextMenu);
    contextMenu = nullptr;
}

void onDestroy(GtkWidget*, gpointer) {
    headerMenuButton = nullptr;
    mainWindow = nullptr;
    calculatorArea = nullptr;
    titleLabel = nullptr;
    subtitleLabel = nullptr;
    scaleSection = nullptr;
    openDialog = nullptr;
    stopTimer();
}

GtkWidget* buildArea(GMenuModel* menu) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_halign(area, GTK_ALIGN_FILL);
    gtk_widget_set_valign(area, GTK_ALIGN_FILL);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), drawCalculator, nullptr, nullptr);

    GtkGesture* drag = gtk_gesture_drag_new();
    // Limits the drag to the left button, so a right click opens the menu without pressing a key.
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(onDragBegin), nullptr);
    g_signal_connect(drag, "drag-update", G_CALLBACK(onDragUpdate), nullptr);
    g_signal_connect(drag, "drag-end", G_CALLBACK(onDragEnd), nullptr);
    g_signal_connect(drag, "cancel", G_CALLBACK(onDragCancel), nullptr);
    // The widget takes ownership of the controller, which is why none of the gestures here is
    // unreferenced.
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(drag));

    GtkGesture* context = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(context), GDK_BUTTON_SECONDARY);
    g_signal_connect(context, "pressed", G_CALLBACK(onContextClick), nullptr);
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(context));

    GtkDropTarget* drop = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
    g_signal_connect(drop, "drop", G_CALLBACK(onDrop), nullptr);
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(drop));

    contextMenu = gtk_popover_menu_new_from_model(menu);
    // The slot rows are added to a popover and not to the shared model, so each popover needs its
    // own call, again after each rebuild.
    addSlotRows(GTK_POPOVER_MENU(contextMenu));
    gtk_widget_set_parent(contextMenu, area);
    g_signal_connect(area, "destroy", G_CALLBACK(onAreaDestroy), nullptr);
    gtk_popover_set_has_arrow(GTK_POPOVER(contextMenu), FALSE);
    // Together with the missing arrow this makes the menu open with its edge at the pointer
    // instead of centred on it.
    gtk_widget_set_halign(contextMenu, GTK_ALIGN_START);
    return area;
}

// The starting scale when none is set: 2 from a monitor height of 1000 on, else 1, so 1080 gives 2
// and 900 gives 1. It looks at the whole monitor; createMainWindow then lowers the result if the
// window would not fit.
uint32_t scaleForScreen() {
    GdkMonitor* monitor = windowMonitor();
    if (!monitor) return 1;
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    g_object_unref(monitor);
    return geometry.height >= 1000 ? 2 : 1;
}

// The monitor is known once the window is on the screen, and changes when it is moved.
void onEnterMonitor(GdkSurface*, GdkMonitor*, gpointer) { updateScaleEntries(); }

// Repeats the check of createMainWindow, now that the window's own monitor and the real size of
// its frame can be known.
void onMapped(GtkWidget*, gpointer) {
    updateScaleEntries();
    const uint32_t largest = largestFittingScale();
    if (viewSettings.scale > largest) {
        std::fprintf(stderr, "abacore: the window at %ux does not fit the screen: shown at %ux\n",
                     viewSettings.scale, largest);
        // Not remembered: a scale lowered for this screen must not replace the one the user chose.
        showAtScale(largest, false);
    }
}

void onRealized(GtkWidget* window, gpointer) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    // The surface exists only once the window is realized, so this signal cannot be connected
    // while the window is being built.
    if (surface) g_signal_connect(surface, "enter-monitor", G_CALLBACK(onEnterMonitor), nullptr);
}

// The title, and under it what runs.
GtkWidget* buildTitle() {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    GtkWidget* title = gtk_label_new(windowTitle);
    titleLabel = title;
    gtk_widget_add_css_class(title, "title");
    subtitleLabel = gtk_label_new("");
    gtk_widget_add_css_class(subtitleLabel, "subtitle");
    // Shortening in the middle keeps both the start and the end of a long name readable, and the
    // limit of 28 characters keeps the label from widening the header bar.
    gtk_label_set_ellipsize(GTK_LABEL(subtitleLabel), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(subtitleLabel), 28);
    gtk_widget_set_visible(subtitleLabel, FALSE);
    gtk_box_append(GTK_BOX(box), title);
    gtk_box_append(GTK_BOX(box), subtitleLabel);
    return box;
}

}  // namespace

// Runs from the application's startup signal, which comes before the first command line is handled
// and therefore before createMainWindow.
void setupActions() {
    g_action_map_add_action_entries(G_ACTION_MAP(application), actionEntries,
                                    G_N_ELEMENTS(actionEntries), nullptr);
    setupStateActions();
    setupRecentActions();
    GAction* tooLarge = g_action_map_lookup_action(G_ACTION_MAP(application), "scale-too-large");
    // Disabling the action is what greys the menu entries that name it; it has no handler to run.
    if (tooLarge) g_simple_action_set_enabled(G_SIMPLE_ACTION(tooLarge), FALSE);
    struct Accel {
        const char* action;
        const char* keys;
    };
    const Accel accels[] = {
        {"app.quit", "<Control>q"},        {"app.open-rom", "<Control>o"},
        {"app.scale::1", "<Control>1"},    {"app.scale::2", "<Control>2"},
        {"app.scale::3", "<Control>3"},    {"app.save-screenshot", "<Control>s"},
        {"app.copy-screen", "<Control>c"}, {"app.record-gif", "<Control>g"},
        {"app.debugger", "<Control>d"},
    };
    for (const Accel& accel : accels) {
        // GTK expects a null-terminated list of shortcuts for each action, here with a single one.
        const char* keys[] = {accel.keys, nullptr};
        gtk_application_set_accels_for_action(application, accel.action, keys);
    }
}

void createMainWindow() {
    // A scale of 0 means that neither the settings nor the command line gave one.
    if (!viewSettings.scale) viewSettings.scale = scaleForScreen();
    // There is no window yet, so this works with the first monitor and the allowance for the
    // frame; onMapped checks again with measured values.
    const uint32_t largest = largestFittingScale();
    if (viewSettings.scale > largest) {
        std::fprintf(stderr, "abacore: the window at %ux does not fit the screen: shown at %ux\n",
                     viewSettings.scale, largest);
        viewSettings.scale = largest;
    }
    setActionState("lcd-colours", g_variant_new_string(lcdColoursName(viewSettings.colours)));
    // A one-digit string, so the stored picture scale has to lie from 0 to 9: 3 becomes "3", the
    // form that the menu's targets use.
    const gchar pictureScale[2] = {char('0' + viewSettings.pictureScale), 0};
    setActionState("picture-scale", g_variant_new_string(pictureScale));
    setActionState("speed", g_variant_new_string(speedName(viewSettings.speed)));
    setActionState("timing", g_variant_new_string(timingName(viewSettings.timing)));

    GtkWidget* window = gtk_application_window_new(application);
    mainWindow = GTK_WINDOW(window);
    gtk_window_set_title(mainWindow, windowTitle);
    gtk_window_set_resizable(mainWindow, FALSE);

    GMenuModel* menu = buildMenu();
    GtkWidget* header = gtk_header_bar_new();
    GtkWidget* menuButton = gtk_menu_button_new();
    headerMenuButton = menuButton;
    menuModel = G_MENU_MODEL(g_object_ref(menu));  // kept for rebuildMenus
    gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(menuButton), "open-menu-symbolic");
    gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menuButton), menu);
    // Setting the model has just created the button's popover, so it can be fetched only after
    // that call.
    addSlotRows(GTK_POPOVER_MENU(gtk_menu_button_get_popover(GTK_MENU_BUTTON(menuButton))));
    gtk_widget_set_tooltip_text(menuButton, "Menu");
    gtk_header_bar_pack_end(GTK_HEADER_BAR(header), menuButton);
    gtk_header_bar_pack_start(GTK_HEADER_BAR(header), buildRecordingMark());
    gtk_header_bar_set_title_widget(GTK_HEADER_BAR(header), buildTitle());
    gtk_window_set_titlebar(mainWindow, header);
    // F10 opens the menu, as in other GTK programs (F10 presses no calculator key).
    GtkEventController* shortcuts = gtk_shortcut_controller_new();
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(shortcuts),
        gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_F10, GdkModifierType(0)),
                         gtk_callback_action_new(openMenu, menuButton, nullptr)));
    gtk_widget_add_controller(window, shortcuts);

    calculatorArea = buildArea(menu);
    // Releases the reference from buildMenu; the popovers and menuModel hold their own.
    g_object_unref(menu);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(column), calculatorArea);
    gtk_box_append(GTK_BOX(column), buildLinkBar());
    gtk_window_set_child(mainWindow, column);
    // Comes after the area and the link bar are in the window, because showAtScale ends by
    // applying the scale to what has been built.
    showAtScale(viewSettings.scale, false);

    g_signal_connect(window, "close-request", G_CALLBACK(onCloseRequest), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), nullptr);
    // This and the map handler must be connected before the window is presented, or the first
    // realize and map would pass unnoticed.
    g_signal_connect(window, "realize", G_CALLBACK(onRealized), nullptr);
    g_signal_connect(window, "map", G_CALLBACK(onMapped), nullptr);
    attachKeyboard(mainWindow);
    attachRewindKey(mainWindow);
    gtk_window_present(mainWindow);
}

// Sets scale, menu mark and window together. The scale is not checked here, so callers pass one
// that is a single digit. With remember set it also becomes chosenScale and is saved; the
// reduction in onMapped and a later start's scale option pass false and last only for this run's
// view.
void showAtScale(uint32_t scale, bool remember) {
    viewSettings.scale = scale;
    gchar text[2] = {char('0' + scale), 0};
    setActionState("scale", g_variant_new_string(text));
    if (remember) {
        viewSettings.chosenScale = scale;
        saveSettings();
    }
    applyScale();
}

void setOpenDialog(GtkWindow* dialog) { openDialog = dialog; }

void showSpeedInTitle() {
    if (!mainWindow) return;
    std::string title = windowTitle;
    // Under key-event timing the title stays plain whatever speed is set. Under hardware timing a
    // held turbo wins over the chosen speed: Quadruple shows " - 4x", and " - Turbo" while turbo
    // is held.
    if (timingMode() == TimingMode::Hardware) {
        if (turboHeld()) title += " - Turbo";
        else if (viewSettings.speed == EmulationSpeed::Double) title += " - 2x";
        else if (viewSettings.speed == EmulationSpeed::Quadruple) title += " - 4x";
        else if (viewSettings.speed == EmulationSpeed::Unlimited) title += " - Unlimited";
    }
    if (g_strcmp0(gtk_window_get_title(mainWindow), title.c_str()) != 0)
        gtk_window_set_title(mainWindow, title.c_str());
    // The header bar shows its own title widget, which follows the window's title.
    if (titleLabel) gtk_label_set_text(GTK_LABEL(titleLabel), title.c_str());
}

void showWhatRuns(const std::string& text) {
    if (!subtitleLabel) return;
    gtk_label_set_text(GTK_LABEL(subtitleLabel), text.c_str());
    // An empty text hides the label, so the title is centred alone instead of sitting above a
    // blank line.
    gtk_widget_set_visible(subtitleLabel, !text.empty());
}

void presentProgram() {
    if (mainWindow) gtk_window_present(mainWindow);
    // The dialog is presented last so that it ends up in front of the main window.
    if (openDialog) gtk_window_present(openDialog);
}

// A popover whose entry was chosen in a submenu stays on that page, and GTK then no longer
// shows the header bar's popover: both are built afresh from the model, once the activation
// has ended.
static gboolean rebuildMenus(gpointer) {
    // The window may have been destroyed between the request and this idle call, so both popovers
    // are tested again here.
    if (headerMenuButton && menuModel) {
        // Setting the model makes the button create a new popover even when the model is the same;
        // the new one has no slot rows yet.
        gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(headerMenuButton), menuModel);
        GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(headerMenuButton));
        addSlotRows(GTK_POPOVER_MENU(popover));
    }
    if (contextMenu && menuModel) {
        // GTK ignores a model that is already set, so it has to be taken away before it can be
        // given back.
        gtk_popover_menu_set_menu_model(GTK_POPOVER_MENU(contextMenu), nullptr);  // built anew
        gtk_popover_menu_set_menu_model(GTK_POPOVER_MENU(contextMenu), menuModel);
        addSlotRows(GTK_POPOVER_MENU(contextMenu));
    }
    // Ends the idle source after one run; each later submenu choice adds its own.
    return G_SOURCE_REMOVE;
}

// The idle call waits until control is back in the main loop. Rebuilding at once would replace the
// popover whose entry is still being activated.
void menusAfterSubmenuChoice() { g_idle_add(rebuildMenus, nullptr); }
