// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The PC keyboard on the main window: GDK key values translated into the portable key map's
// PcKeys (frontend/input/key_map.h), pressed and released through frontend/input/pc_keyboard.h
// by hardware key code, as the Windows program does by virtual key, and Alt by its Alt rule.
// The keys are taken in the capture phase, before a focused button of the header bar could take
// Return or Space, but only for the main window's own surface (an open menu keeps its keys),
// and never with Control held (the shortcuts) or Alt (the system's and the menus' keys).

#include "frontend/gtk/gtk_program.h"
#include "frontend/input/pc_keyboard.h"

namespace {

struct KeyvalBinding {
    guint keyval;
    PcKey pcKey;
};

constexpr KeyvalBinding keyvalBindings[] = {
    {GDK_KEY_Return, PcKey::Enter},
    {GDK_KEY_KP_Enter, PcKey::Enter},
    {GDK_KEY_ISO_Enter, PcKey::Enter},
    {GDK_KEY_BackSpace, PcKey::Backspace},
    {GDK_KEY_Escape, PcKey::Escape},
    {GDK_KEY_Delete, PcKey::Delete},
    {GDK_KEY_KP_Delete, PcKey::Delete},
    {GDK_KEY_Tab, PcKey::Tab},
    {GDK_KEY_ISO_Left_Tab, PcKey::Tab},
    {GDK_KEY_KP_Tab, PcKey::Tab},
    {GDK_KEY_Shift_L, PcKey::Shift},
    {GDK_KEY_Shift_R, PcKey::Shift},
    {GDK_KEY_Control_L, PcKey::Control},
    {GDK_KEY_Control_R, PcKey::Control},
    {GDK_KEY_Home, PcKey::Home},
    {GDK_KEY_KP_Home, PcKey::Home},
    {GDK_KEY_space, PcKey::Space},
    {GDK_KEY_KP_Space, PcKey::Space},
    {GDK_KEY_F1, PcKey::F1},
    {GDK_KEY_F2, PcKey::F2},
    {GDK_KEY_F3, PcKey::F3},
    {GDK_KEY_F4, PcKey::F4},
    {GDK_KEY_F5, PcKey::F5},
    {GDK_KEY_F6, PcKey::F6},
    {GDK_KEY_F7, PcKey::F7},
    {GDK_KEY_F8, PcKey::F8},
    {GDK_KEY_F9, PcKey::F9},
    {GDK_KEY_F10, PcKey::F10},
    {GDK_KEY_F11, PcKey::F11},
    {GDK_KEY_F12, PcKey::F12},
    {GDK_KEY_Up, PcKey::Up},
    {GDK_KEY_KP_Up, PcKey::Up},
    {GDK_KEY_Down, PcKey::Down},
    {GDK_KEY_KP_Down, PcKey::Down},
    {GDK_KEY_Left, PcKey::Left},
    {GDK_KEY_KP_Left, PcKey::Left},
    {GDK_KEY_Right, PcKey::Right},
    {GDK_KEY_KP_Right, PcKey::Right},
    {GDK_KEY_plus, PcKey::Plus},
    {GDK_KEY_KP_Add, PcKey::Plus},
    {GDK_KEY_minus, PcKey::Minus},
    {GDK_KEY_KP_Subtract, PcKey::Minus},
    {GDK_KEY_asterisk, PcKey::Asterisk},
    {GDK_KEY_KP_Multiply, PcKey::Asterisk},
    {GDK_KEY_slash, PcKey::Slash},
    {GDK_KEY_KP_Divide, PcKey::Slash},
    {GDK_KEY_asciicircum, PcKey::Caret},
    {GDK_KEY_dead_circumflex, PcKey::Caret},
    {GDK_KEY_equal, PcKey::Equals},
    {GDK_KEY_KP_Equal, PcKey::Equals},
    {GDK_KEY_parenleft, PcKey::ParenLeft},
    {GDK_KEY_parenright, PcKey::ParenRight},
    {GDK_KEY_comma, PcKey::Comma},
    {GDK_KEY_KP_Separator, PcKey::Comma},
    {GDK_KEY_period, PcKey::Period},
    {GDK_KEY_KP_Decimal, PcKey::Period},
};

bool pcKeyForKeyval(guint keyval, PcKey& pcKey) {
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) {
        pcKey = PcKey(uint8_t(PcKey::Digit0) + (keyval - GDK_KEY_0));
        return true;
    }
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) {
        pcKey = PcKey(uint8_t(PcKey::Digit0) + (keyval - GDK_KEY_KP_0));
        return true;
    }
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) {
        pcKey = PcKey(uint8_t(PcKey::A) + (keyval - GDK_KEY_a));
        return true;
    }
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) {
        pcKey = PcKey(uint8_t(PcKey::A) + (keyval - GDK_KEY_A));
        return true;
    }
    for (const KeyvalBinding& binding : keyvalBindings) {
        if (binding.keyval == keyval) {
            pcKey = binding.pcKey;
            return true;
        }
    }
    return false;
}

bool isAlt(guint keyval) {
    return keyval == GDK_KEY_Alt_L || keyval == GDK_KEY_Alt_R || keyval == GDK_KEY_Meta_L ||
           keyval == GDK_KEY_Meta_R;
}

// Alt is down (its auto-repeat presses nothing).
bool altDown = false;

bool fromMainSurface(GtkEventController* controller) {
    GdkEvent* event = gtk_event_controller_get_current_event(controller);
    GtkNative* native = mainWindow ? GTK_NATIVE(mainWindow) : nullptr;
    return event && native && gdk_event_get_surface(event) == gtk_native_get_surface(native);
}

gboolean onKeyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                      GdkModifierType state, gpointer) {
    if (!fromMainSurface(GTK_EVENT_CONTROLLER(controller))) return FALSE;
    if (isAlt(keyval)) {
        if (!altDown) altPressed();
        altDown = true;
        return TRUE;
    }
    altInterrupted();
    if (state & (GDK_CONTROL_MASK | GDK_SUPER_MASK | GDK_ALT_MASK)) return FALSE;
    if (physicalKeyHeld(keycode)) return TRUE;  // the PC's auto-repeat of the key
    PcKey pcKey;
    if (!pcKeyForKeyval(keyval, pcKey)) return FALSE;
    return physicalKeyPressed(keycode, pcKey);
}

void onKeyReleased(GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType, gpointer) {
    if (isAlt(keyval)) {
        altDown = false;
        altReleased();
        return;
    }
    if (physicalKeyReleased(keycode)) return;
    PcKey pcKey;
    if (pcKeyForKeyval(keyval, pcKey)) pcKeyReleased(pcKey);
}

// The releases of keys held now go to the window that has the keyboard.
void onActiveChanged(GObject* window, GParamSpec*, gpointer) {
    if (gtk_window_is_active(GTK_WINDOW(window))) return;
    altDown = false;
    forgetPcKeys();
}

void onPointerLeft(GtkEventControllerMotion*, gpointer) { letGoOfPcKeys(); }

}  // namespace

void attachKeyboard(GtkWindow* window) {
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(onKeyPressed), nullptr);
    g_signal_connect(keys, "key-released", G_CALLBACK(onKeyReleased), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);

    // The pointer's crossings reach the calculator's area, not the window itself.
    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "leave", G_CALLBACK(onPointerLeft), nullptr);
    gtk_widget_add_controller(calculatorArea, motion);

    g_signal_connect(window, "notify::is-active", G_CALLBACK(onActiveChanged), nullptr);
}
