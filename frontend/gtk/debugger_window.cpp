// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Debugger window (menu Debugger, Ctrl+D): a toolbar (continue, pause, the steps, run to
// the cursor, a breakpoint by address or name, symbol files), the disassembly around PC with a
// breakpoint button on each line, the registers and flags (editable while paused), the stack,
// the port latches and the LCD memory, and a memory view (go to an address or follow a
// register, editable while paused). What changed since the last stop is shown in red. F5
// continues, F10 steps over, F11 steps into, Shift+F11 steps out. The calculator's window goes
// on showing the LCD while it is paused.
//
// The emulation thread pauses and runs on through frontend/debug_session.h; everything here
// runs on the window thread and reads the machine only while it is paused. A breakpoint set
// while the calculator runs pauses it, is set, and lets it run on.

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/memory.h"
#include "debugger/breakpoints.h"
#include "debugger/disassembler.h"
#include "debugger/register_text.h"
#include "debugger/symbols.h"
#include "frontend/debugging/breakpoint_text.h"
#include "frontend/debugging/debug_session.h"
#include "frontend/debugging/symbol_file.h"
#include "frontend/gtk/gtk_program.h"
#include "hardware/lcd.h"
#include "hardware/timing.h"

namespace {

// The code turns in one cycle on the window thread. The hook paused queues pausedNow, which runs
// the edits left by whilePaused and then either sends the calculator on or calls showPaused, where
// fillViews copies the machine into the widgets. Buttons and keys go through command, which gives
// the machine back and greys out pausedOnly until the next pause. Edit handlers change registers
// or RAM directly and refill views within the same pause. The widgets are kept in file-wide
// pointers, so createDebuggerWindow must have run before a view is filled.
constexpr int listingRows = 18;  // the disassembly: a few lines before PC, the rest after
// fillListing shows either this many lines before PC or none; with them, the 18 rows are 4 before
// PC, its own and 13 after.
constexpr int rowsBeforePc = 4;
constexpr int memoryRows = 8;  // 16 bytes a row

// Null means that there is no window: onDebuggerDestroy clears it, and the widget pointers below
// are then stale until createDebuggerWindow sets them again.
GtkWindow* debuggerWindow = nullptr;
GtkWidget* statusLabel = nullptr;
GtkWidget* breakpointList = nullptr;
GtkWidget* breakEntry = nullptr;
GtkListBox* listing = nullptr;
GtkWidget* listingLabels[listingRows];
GtkWidget* listingMarks[listingRows];
// The address in each row as fillListing last wrote it; onToggleMark and onRunToCursor turn a row
// number into an address through it.
uint16_t listingAddresses[listingRows];
GtkWidget* stackLabel = nullptr;
GtkWidget* portsLabel = nullptr;
GtkWidget* memoryGoTo = nullptr;
GtkWidget* memoryFollow = nullptr;
GtkTextBuffer* memoryBuffer = nullptr;
GtkWidget* memoryEditEntry = nullptr;
std::vector<GtkWidget*> pausedOnly;  // widgets that act only while paused
// The first address of the memory view, kept a multiple of 16. It outlives the window, so a window
// opened again starts at the same place.
uint16_t memoryStart = 0x8000;

// A register entry: its name, how it is read and written, and the value at the last stop.
struct RegisterField {
    const char* name;  // with the underscore of its Alt key
    // True for 16 bits, shown with four digits; false for 8 bits, shown with two.
    bool wide;
    std::function<unsigned()> get;
    std::function<void(unsigned)> set;
    // Set by buildRegisters, which must come before the first fillRegisters.
    GtkWidget* entry = nullptr;
    unsigned atStop = 0;    // at this pause's stop
    unsigned previous = 0;  // at the stop before: what a change is measured against
};

// Each entry's callback carries its position in this vector, so order and size must stay as they
// are for as long as the window lives.
std::vector<RegisterField> registerFields;

// One check box for one bit of F. The bit itself is the callback data, so onFlagToggled needs no
// look-up.
struct FlagBox {
    const char* name;
    uint8_t bit;
    GtkWidget* check = nullptr;
};
// Bits 20 and 08 of F have no box; toggling a box leaves them as they are.
FlagBox flagBoxes[] = {{"S", 0x80},   {"Z", 0x40}, {"H", 0x10},
                       {"P/V", 0x04}, {"N", 0x02}, {"C", 0x01}};
GtkWidget* iffCheck = nullptr;
bool refreshing = false;  // while the views are filled in: toggles are not edits

// The memory the view showed at the stop before, to mark what changed since.
uint8_t memoryBefore[memoryRows * 16];
// Where memoryBefore was taken. Bytes are compared only while the view still starts there, as
// otherwise different addresses would be measured against each other.
uint16_t memoryBeforeStart = 0;
bool memoryBeforeValid = false;
bool stoppedBefore = false;  // a stop has been shown since the window opened

// A change waiting for the pause it asked for: applied there, then the calculator runs on.
std::vector<std::function<void()>> pendingEdits;

// Makes the table anew for each window, with no entries and no stop values yet. The functions hold
// references into regs, so they work on the live registers and belong to a pause.
void buildRegisterFields() {
    auto pair = [](const char* name, uint8_t& high, uint8_t& low) {
        // With B = 12 and C = 34, reading gives 1234; writing 5678 puts 56 in B and 78 in C.
        return RegisterField{name, true, [&high, &low] { return unsigned(high << 8 | low); },
                             [&high, &low](unsigned v) {
                                 high = uint8_t(v >> 8);
                                 low = uint8_t(v);
                             }};
    };
    auto word = [](const char* name, uint16_t& value) {
        return RegisterField{name, true, [&value] { return unsigned(value); },
                             [&value](unsigned v) { value = uint16_t(v); }};
    };
    registerFields = {pair("_AF", regs.a, regs.f),
                      pair("_BC", regs.b, regs.c),
                      pair("_DE", regs.d, regs.e),
                      pair("_HL", regs.h, regs.l),
                      word("I_X", regs.ix),
                      word("I_Y", regs.iy),
                      word("_SP", regs.sp),
                      word("_PC", regs.pc),
                      pair("A_F'", regs.aAlt, regs.fAlt),
                      pair("B_C'", regs.bAlt, regs.cAlt),
                      pair("D_E'", regs.dAlt, regs.eAlt),
                      pair("H_L'", regs.hAlt, regs.lAlt)};
    registerFields.push_back(RegisterField{"_I", false, [] { return unsigned(regs.i); },
                                           [](unsigned v) { regs.i = uint8_t(v); }});
}

// The class is taken off as well as put on, because the same widgets are filled again at each
// pause.
void markChanged(GtkWidget* widget, bool changed) {
    if (changed) gtk_widget_add_css_class(widget, "changed");
    else gtk_widget_remove_css_class(widget, "changed");
}

std::string stopText(const DebugStop& stop) {
    char text[128];
    describeStop(stop, text, sizeof text);
    std::string result = text;
    // The name, when the symbols have one for this address, follows the text in brackets.
    if (const char* name = symbolAt(loadedSymbols, stop.pc))
        result += std::string(" (") + name + ")";
    return result;
}

void setTitleAndStatus(const std::string& status) {
    // Without a window statusLabel is stale as well, so one test covers both.
    if (!debuggerWindow) return;
    gtk_window_set_title(debuggerWindow, ("Abacore Debugger - " + status).c_str());
    gtk_label_set_text(GTK_LABEL(statusLabel), status.c_str());
}

void setPausedOnly(bool paused) {
    // Greyed widgets take no clicks or typing, which keeps most edits away from a running machine;
    // the handlers of the edits test emulationPaused besides.
    for (GtkWidget* widget : pausedOnly) gtk_widget_set_sensitive(widget, paused);
}

// ---- the views, filled in at each pause ----

void fillListing() {
    // Lines before PC: instructions are found by walking from a little further back, so that
    // the line at PC is where the walk lands; where none lands on PC, PC's line starts the view.
    uint16_t start = regs.pc;
    // Tries starts from 20 bytes before PC down to 1, farthest first, since a walk begun in the
    // middle of an instruction often falls into step after a few. For PC = 4A2B the first start is
    // 4A17.
    for (int back = 3 * rowsBeforePc + 8; back >= 1; --back) {
        uint16_t at = uint16_t(regs.pc - back);
        std::vector<uint16_t> walked;
        // The walk ends on PC or just past it. Past it the 16-bit difference wraps: for PC = 4A2B
        // and a walk at 4A2D it is FFFE, far above `back`. The limit of 64 bounds the walk in any
        // case.
        while (walked.size() < 64 && uint16_t(regs.pc - at) <= unsigned(back) && at != regs.pc) {
            walked.push_back(at);
            uint8_t bytes[4];
            readInstructionBytes(at, bytes);
            // Only the length matters here, so no symbols are given.
            at = uint16_t(at + disassemble(bytes, at, nullptr).length);
        }
        // The walk must land exactly on PC and have at least four instructions; the fourth from
        // its end becomes the first row. If it holds six, the view starts at the third of them.
        if (at == regs.pc && walked.size() >= size_t(rowsBeforePc)) {
            start = walked[walked.size() - rowsBeforePc];
            break;
        }
    }
    uint16_t at = start;
    for (int row = 0; row < listingRows; ++row) {
        char line[96];
        Instruction instruction;
        // The decoded instruction comes back too, and its length leads to the next row below.
        formatListingLine(at, romPage, line, sizeof line, &instruction, &loadedSymbols);
        std::string text = line;
        // A named address gets its name on a line of its own above the instruction, within the
        // same row.
        if (const char* name = symbolAt(loadedSymbols, at)) text = std::string(name) + ":\n" + text;
        gtk_label_set_text(GTK_LABEL(listingLabels[row]), text.c_str());
        // The row at PC borrows the red style of changed values as its marker.
        markChanged(listingLabels[row], at == regs.pc);
        gtk_button_set_label(GTK_BUTTON(listingMarks[row]), hasExecutionBreakpoint(at) ? "●" : " ");
        listingAddresses[row] = at;
        at = uint16_t(at + instruction.length);
    }
}

// At a new stop (`newStop`) the values of the stop before become what changes are measured
// against; an edit while paused is measured against the same.
void fillRegisters(bool newStop) {
    for (RegisterField& field : registerFields) {
        const unsigned value = field.get();
        if (newStop) {
            // At the first stop shown in this window there is nothing to compare with, so the
            // value is its own predecessor and is not marked. Later, a register that was 10 at the
            // last stop and is 12 now gets 10 here and turns red.
            field.previous = stoppedBefore ? field.atStop : value;
            field.atStop = value;
        }
        char text[8];
        std::snprintf(text, sizeof text, field.wide ? "%04X" : "%02X", value);
        // Every entry is written again, so text typed but not yet confirmed with Return is lost.
        gtk_editable_set_text(GTK_EDITABLE(field.entry), text);
        markChanged(field.entry, value != field.previous);
    }
    // A box that changes here emits "toggled" at once; `refreshing`, set by fillViews, keeps the
    // handlers from taking that for an edit by the user.
    for (FlagBox& flag : flagBoxes)
        gtk_check_button_set_active(GTK_CHECK_BUTTON(flag.check), regs.f & flag.bit);
    gtk_check_button_set_active(GTK_CHECK_BUTTON(iffCheck), iff1());
}

void fillStackAndPorts() {
    std::string stack;
    for (int k = 0; k < 8; ++k) {
        // Eight words from SP upwards, the top of the stack first. Addresses wrap at 64 KB: with
        // SP = FFFE the second line is 0000.
        const uint16_t at = uint16_t(regs.sp + 2 * k);
        char line[64];
        const uint16_t value = readWord(at);
        // Names for words that may be return addresses; small values are mostly constants.
        const char* name = value >= 0x100 ? symbolAt(loadedSymbols, value) : nullptr;
        std::snprintf(line, sizeof line, "%04X: %04X%s%s\n", at, value, name ? " " : "",
                      name ? name : "");
        stack += line;
    }
    gtk_label_set_text(GTK_LABEL(stackLabel), stack.c_str());
    const PortLatches& l = stateImage.latches;
    char ports[400];
    // The interrupt mode lies one bit up in interruptByte, so the masked value is shifted down
    // once before it is printed.
    std::snprintf(ports, sizeof ports,
                  "port 1 (key rows)  %02X\nport 2             %02X\nport 3 (LCD on)    %02X\n"
                  "port 5 (ROM page)  %02X\nport 6             %02X\nport 7 (link)      %02X\n"
                  "LCD memory         %04X (%s)\nIM %u",
                  l.keyRowMask, l.port2Latch, l.port3Latch, l.romPage, l.port6Latch, l.port7Latch,
                  lcdBaseAddress(), lcdEnabled() ? "on" : "off",
                  unsigned((regs.interruptByte & interruptModeMask) >> 1));
    gtk_label_set_text(GTK_LABEL(portsLabel), ports);
}

// The register the memory view follows (none, PC, SP, HL, DE, BC, IX, IY).
bool followedAddress(uint16_t& address) {
    // The numbers are positions in the list of names in buildMemory, so the two must change
    // together. Position 0, "none", leaves `address` unset and returns false.
    switch (gtk_drop_down_get_selected(GTK_DROP_DOWN(memoryFollow))) {
    case 1: address = regs.pc; return true;
    case 2: address = regs.sp; return true;
    case 3: address = hl(); return true;
    case 4: address = de(); return true;
    case 5: address = bc(); return true;
    case 6: address = regs.ix; return true;
    case 7: address = regs.iy; return true;
    default: return false;
    }
}

void fillMemory(bool newStop) {
    uint16_t followed;
    // Rounded down to a full row: following PC = 4A2B shows memory from 4A20, with the byte at PC
    // in the first row.
    if (followedAddress(followed)) memoryStart = uint16_t(followed & 0xFFF0);
    uint8_t bytes[memoryRows * 16];
    // All bytes are read first, so the marks, the characters and the copy kept for the next stop
    // come from the same values. Addresses past FFFF go on at 0000.
    for (unsigned k = 0; k < sizeof bytes; ++k) bytes[k] = readByte(uint16_t(memoryStart + k));
    // After a move of the view nothing is marked, as there are no earlier bytes for the new place.
    const bool compare = memoryBeforeValid && memoryBeforeStart == memoryStart;
    // Emptied and built up again at its end. Changing the text makes old iterators invalid, so a
    // fresh end is fetched before each insertion.
    gtk_text_buffer_set_text(memoryBuffer, "", 0);
    GtkTextIter end;
    for (int row = 0; row < memoryRows; ++row) {
        char text[16];
        const uint16_t rowAt = uint16_t(memoryStart + row * 16);
        std::snprintf(text, sizeof text, "%04X  ", rowAt);
        gtk_text_buffer_get_end_iter(memoryBuffer, &end);
        gtk_text_buffer_insert(memoryBuffer, &end, text, -1);
        std::string characters;
        for (int column = 0; column < 16; ++column) {
            const unsigned k = unsigned(row * 16 + column);
            std::snprintf(text, sizeof text, "%02X ", bytes[k]);
            gtk_text_buffer_get_end_iter(memoryBuffer, &end);
            // "changed" is here the text tag made in buildMemory, not the style class that
            // markChanged sets.
            if (compare && memoryBefore[k] != bytes[k])
                gtk_text_buffer_insert_with_tags_by_name(memoryBuffer, &end, text, -1, "changed",
                                                         nullptr);
            else gtk_text_buffer_insert(memoryBuffer, &end, text, -1);
            // Printable ASCII, 20 to 7E, is shown as it is and other values as a dot, which keeps
            // a control code such as a line feed from breaking the row.
            characters += bytes[k] >= 0x20 && bytes[k] < 0x7F ? char(bytes[k]) : '.';
        }
        gtk_text_buffer_get_end_iter(memoryBuffer, &end);
        gtk_text_buffer_insert(memoryBuffer, &end, (" " + characters + "\n").c_str(), -1);
    }
    // Replaced only after the comparison above, or nothing would ever differ. A moved view also
    // takes its bytes now, so the next stop can mark changes there.
    if (newStop || !memoryBeforeValid || memoryBeforeStart != memoryStart) {
        std::memcpy(memoryBefore, bytes, sizeof bytes);
        memoryBeforeStart = memoryStart;
        memoryBeforeValid = true;
    }
}

void fillBreakpointList();

// Needs a window and a pause, since each view reads registers or memory. The whole fill runs under
// `refreshing`, as it sets check boxes.
void fillViews(bool newStop) {
    refreshing = true;
    fillListing();
    fillBreakpointList();
    fillRegisters(newStop);
    fillStackAndPorts();
    fillMemory(newStop);
    // Set after fillRegisters, which must still see false at the first stop to leave everything
    // unmarked.
    if (newStop) stoppedBefore = true;
    refreshing = false;
}

void showPaused(const std::string& status, bool newStop) {
    setTitleAndStatus(status);
    setPausedOnly(true);
    fillViews(newStop);
}

// The views keep the values of the last stop, because the machine may not be read again before the
// next one.
void showRunning() {
    setTitleAndStatus("running");
    setPausedOnly(false);
}

// ---- commands ----

void command(SessionCommand which, uint16_t target = 0) {
    // Refused when the calculator is not paused, for instance on a key pressed while it runs; the
    // window then stays as it is.
    if (!sendCommand(which, target)) return;
    showRunning();
}

// Runs `edit` now when paused; else pauses, runs it at the pause, and lets the calculator run on.
void whilePaused(std::function<void()> edit) {
    // Also true when the pause has been published but pausedNow has not run yet; the edit is then
    // made at once, and pausedNow shows its result.
    if (emulationPaused()) {
        edit();
        return;
    }
    // The edit may run after the calling handler has returned, so it must hold copies of what it
    // needs. pausedNow runs the waiting edits in the order of asking.
    pendingEdits.push_back(std::move(edit));
    pauseEmulation();
}

void message(const std::string& heading, const std::string& text) {
    // The texts go in through "%s" so that a percent sign in a file name or in typed text is not
    // read as a format. With no debugger window the dialog has no parent.
    GtkWidget* dialog = gtk_message_dialog_new(debuggerWindow, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_CLOSE, "%s", heading.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    // The dialog goes away on any answer, whether by its button or by closing it.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_window_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

void onContinue(GtkButton*, gpointer) { command(SessionCommand::Continue); }
// Only asks: the buttons and views change when the pause arrives in pausedNow.
void onPause(GtkButton*, gpointer) { pauseEmulation(); }
void onStepInto(GtkButton*, gpointer) { command(SessionCommand::StepInto); }
void onStepOver(GtkButton*, gpointer) { command(SessionCommand::StepOver); }
void onStepOut(GtkButton*, gpointer) { command(SessionCommand::StepOut); }
void onRunToCursor(GtkButton*, gpointer) {
    GtkListBoxRow* row = gtk_list_box_get_selected_row(listing);
    if (!row) return;
    // The list has one row for each listing line, so the index of the selected row is also the
    // index of its address.
    command(SessionCommand::RunTo, listingAddresses[gtk_list_box_row_get_index(row)]);
}

void fillBreakpointList() {
    const std::string text = describeBreakpoints();
    gtk_label_set_text(GTK_LABEL(breakpointList), text.empty() ? "none" : text.c_str());
}

// "Break at": an address or a name (set, or removed when one is there already), a watch or the
// interrupt breakpoint (frontend/debugging/breakpoint_text.h).
void onBreakAt(GtkEntry* entry, gpointer) {
    const std::string text = gtk_editable_get_text(GTK_EDITABLE(entry));
    // The text is captured by value, as the entry is emptied below before a waiting edit runs.
    whilePaused([text] {
        std::string done, error;
        if (!applyBreakpointText(text, done, error)) {
            message("No breakpoint set", error);
            return;
        }
        if (!debuggerWindow) return;
        fillBreakpointList();
        // In a run from pausedNow pendingEdits is not empty yet, and the listing is left alone:
        // the calculator either runs on or showPaused fills every view. An edit made at once
        // during a pause finds the list empty and redraws the breakpoint marks here.
        if (emulationPaused() && pendingEdits.empty()) fillListing();
    });
    gtk_editable_set_text(GTK_EDITABLE(entry), "");
}

void onClearBreakpoints(GtkButton*, gpointer) {
    // Through whilePaused, since the button can be used while the calculator runs too. The listing
    // is redrawn under the same condition as in onBreakAt.
    whilePaused([] {
        clearBreakpoints();
        if (!debuggerWindow) return;
        fillBreakpointList();
        if (emulationPaused() && pendingEdits.empty()) fillListing();
    });
}

void onToggleMark(GtkButton* button, gpointer data) {
    const int row = GPOINTER_TO_INT(data);
    // Done directly, without whilePaused, because the mark buttons are in pausedOnly.
    toggleExecutionBreakpoint(listingAddresses[row]);
    // The mark is read back from the breakpoints, so it shows what is there now and not what the
    // click was meant to do.
    gtk_button_set_label(button, hasExecutionBreakpoint(listingAddresses[row]) ? "●" : " ");
    fillBreakpointList();
}

void onRegisterEdited(GtkEntry* entry, gpointer data) {
    RegisterField& field = registerFields[size_t(GPOINTER_TO_INT(data))];
    const std::string text = gtk_editable_get_text(GTK_EDITABLE(entry));
    char* end = nullptr;
    // Hexadecimal with or without 0x. `end` must reach the end of the text: "12G4" stops at G and
    // is refused, as is 10000 for a wide field or 100 for I.
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end || value > (field.wide ? 0xFFFFu : 0xFFu)) {
        message("The register is not changed", "\"" + text + "\" is not a hexadecimal number of " +
                                                   (field.wide ? "4" : "2") + " digits at most.");
        // Puts the true value back into the entry in place of the refused text.
        fillRegisters(false);
        return;
    }
    if (!emulationPaused()) return;
    field.set(unsigned(value));
    // All views, since one register can move several: PC the listing, SP the stack, AF the flags,
    // and a followed register the memory view. It is no new stop, so the values to compare with
    // stay.
    fillViews(false);
}

void onFlagToggled(GtkCheckButton* check, gpointer data) {
    // A toggle made by fillViews is no edit, and F may be touched only in a pause.
    if (refreshing || !emulationPaused()) return;
    const uint8_t bit = uint8_t(GPOINTER_TO_INT(data));
    if (gtk_check_button_get_active(check)) regs.f |= bit;
    else regs.f &= uint8_t(~bit);
    // Brings the AF entry in line with the new flag. The boxes already agree with F, so this sets
    // off no further toggles.
    fillRegisters(false);
}

void onIffToggled(GtkCheckButton* check, gpointer) {
    if (refreshing || !emulationPaused()) return;
    // Changes the one bit that the box stands for; the rest of interruptByte, the interrupt mode
    // among it, stays as it is.
    if (gtk_check_button_get_active(check)) regs.interruptByte |= iff1Bit;
    else regs.interruptByte &= uint8_t(~iff1Bit);
}

void onGoTo(GtkEntry* entry, gpointer) {
    uint16_t address = 0;
    std::string error;
    // A name from the symbols is taken as well as a number. On failure the view and the followed
    // register stay as they were.
    if (!parseAddress(loadedSymbols, gtk_editable_get_text(GTK_EDITABLE(entry)), address, error)) {
        message("Cannot go there", error);
        return;
    }
    // Following must end first, or the next fill would move the view back to the register. If the
    // choice changes, onFollowChanged fills the old place once before the new address is set.
    gtk_drop_down_set_selected(GTK_DROP_DOWN(memoryFollow), 0);
    memoryStart = uint16_t(address & 0xFFF0);
    // While the calculator runs the address is only remembered, and the next pause shows it.
    if (emulationPaused()) fillMemory(false);
}

void onFollowChanged(GObject*, GParamSpec*, gpointer) {
    // Choosing a register moves the view to it at once; choosing "none" leaves the view where it
    // is.
    if (emulationPaused()) fillMemory(false);
}

// "ADDR: BYTE BYTE ...", written into RAM (the ROM cannot be changed).
void onMemoryEdit(GtkEntry* entry, gpointer) {
    const std::string text = gtk_editable_get_text(GTK_EDITABLE(entry));
    const size_t colon = text.find(':');
    uint16_t address = 0;
    std::string error;
    // With no colon parseAddress is not called and `error` stays empty, which is how the message
    // below knows to show the example instead.
    if (colon == std::string::npos ||
        !parseAddress(loadedSymbols, text.substr(0, colon), address, error)) {
        message("Memory not changed",
                error.empty() ? "Write \"ADDRESS: BYTE BYTE ...\", say \"8000: 3E 01\"." : error);
        return;
    }
    // The whole line is read before anything is written, so one bad byte at its end leaves memory
    // untouched.
    std::vector<uint8_t> bytes;
    const char* at = text.c_str() + colon + 1;
    for (;;) {
        while (*at == ' ') ++at;
        if (!*at) break;
        char* end = nullptr;
        // For "8000: 3E 01" the first turn reads 3E and stops at the blank, the second reads 01
        // and stops at the end of the text.
        const unsigned long value = std::strtoul(at, &end, 16);
        // Refuses text without digits, a value above FF, and a number that runs into something
        // other than a blank, such as "3E,01".
        if (end == at || value > 0xFF || (*end && *end != ' ')) {
            message("Memory not changed",
                    "The bytes are hexadecimal numbers from 00 to FF, "
                    "separated by blanks.");
            return;
        }
        bytes.push_back(uint8_t(value));
        at = end;
    }
    // The sum is made in more than 16 bits so that it cannot wrap: one byte at FFFF gives 10000
    // and passes, two give 10001 and are refused.
    if (bytes.empty() || address < 0x8000 || uint32_t(address) + bytes.size() > 0x10000) {
        message("Memory not changed",
                "Only RAM, 8000-FFFF, can be changed, and at least one "
                "byte must be given.");
        return;
    }
    if (!emulationPaused()) return;
    for (size_t k = 0; k < bytes.size(); ++k) writeByte(uint16_t(address + k), bytes[k]);
    // Emptied only after success; refused text stays in the entry to be corrected.
    gtk_editable_set_text(GTK_EDITABLE(entry), "");
    // The written bytes may be on the stack or in the code shown, so all views are filled, not
    // just the memory.
    fillViews(false);
}

void loadSymbolsFrom(const std::string& name) {
    std::string error;
    if (!loadSymbolFile(name, error)) {
        message("The symbols are not loaded", error);
        return;
    }
    // Names appear in the listing, the stack and the breakpoint list, so everything is filled
    // again.
    if (emulationPaused()) fillViews(false);
}

void onSymbolsChosen(GtkNativeDialog* chooser, int response, gpointer) {
    if (response == GTK_RESPONSE_ACCEPT) {
        if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser))) {
            // Null for a file without a local path, in which case nothing is loaded.
            if (gchar* path = g_file_get_path(file)) {
                loadSymbolsFrom(path);
                g_free(path);
            }
            g_object_unref(file);
        }
    }
    // The reference from onLoadSymbols is given up here for every answer, cancel included; the
    // chooser has to live until then.
    g_object_unref(chooser);
}

void onLoadSymbols(GtkButton*, gpointer) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Load Symbols", debuggerWindow, GTK_FILE_CHOOSER_ACTION_OPEN, "_Load", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    // The dialog does not block: this handler returns at once and the answer comes later in
    // onSymbolsChosen.
    g_signal_connect(chooser, "response", G_CALLBACK(onSymbolsChosen), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// TRUE marks the key as handled even when command did nothing because the calculator runs, so the
// focused widget does not get it as well.
gboolean keyContinue(GtkWidget*, GVariant*, gpointer) {
    command(SessionCommand::Continue);
    return TRUE;
}
gboolean keyStepOver(GtkWidget*, GVariant*, gpointer) {
    command(SessionCommand::StepOver);
    return TRUE;
}
gboolean keyStepInto(GtkWidget*, GVariant*, gpointer) {
    command(SessionCommand::StepInto);
    return TRUE;
}
gboolean keyStepOut(GtkWidget*, GVariant*, gpointer) {
    command(SessionCommand::StepOut);
    return TRUE;
}

// ---- the pause, from the emulation thread ----

gboolean pausedNow(gpointer) {
    // This runs some time after the pause was published, and a command may have ended it since;
    // the machine must not be read then.
    if (!emulationPaused()) return G_SOURCE_REMOVE;
    if (!pendingEdits.empty()) {
        // An edit that calls whilePaused here would run at once and not join the list, as the
        // calculator is paused, so the list does not grow under the loop.
        for (auto& edit : pendingEdits) edit();
        pendingEdits.clear();
        // A stop of kind Paused is taken as the one the edits asked for, and the calculator runs
        // on. Had it stopped for another reason, such as a breakpoint, the pause stays and is
        // shown below.
        if (lastStop().reason == StopReason::Paused) {
            sendCommand(SessionCommand::Continue);
            if (debuggerWindow) showRunning();
            return G_SOURCE_REMOVE;
        }
    }
    if (!debuggerWindow) {
        // Without a window nothing would be left to end this pause.
        sendCommand(SessionCommand::Continue);  // closed meanwhile
        return G_SOURCE_REMOVE;
    }
    showPaused(stopText(lastStop()), true);
    gtk_window_present(debuggerWindow);
    return G_SOURCE_REMOVE;
}

// Emulation thread: only the idle source.
void paused() { g_idle_add_full(G_PRIORITY_DEFAULT, pausedNow, nullptr, nullptr); }

// ---- the window ----

GtkWidget* button(GtkWidget* box, const char* label, const char* tooltip, GCallback callback,
                  bool onlyPaused) {
    GtkWidget* widget = gtk_button_new_with_label(label);
    gtk_widget_set_tooltip_text(widget, tooltip);
    g_signal_connect(widget, "clicked", callback, nullptr);
    gtk_box_append(GTK_BOX(box), widget);
    // Buttons not listed here, such as Pause, can be used while the calculator runs too.
    if (onlyPaused) pausedOnly.push_back(widget);
    return widget;
}

GtkWidget* frame(const char* title, GtkWidget* child) {
    GtkWidget* widget = gtk_frame_new(title);
    gtk_frame_set_child(GTK_FRAME(widget), child);
    return widget;
}

GtkWidget* monoLabel() {
    GtkWidget* label = gtk_label_new("");
    gtk_widget_add_css_class(label, "mono");
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_yalign(GTK_LABEL(label), 0);
    return label;
}

GtkWidget* buildToolbar() {
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    button(bar, "Continue", "Continue (F5)", G_CALLBACK(onContinue), true);
    button(bar, "Pause", "Pause", G_CALLBACK(onPause), false);
    button(bar, "Step into", "Step into (F11)", G_CALLBACK(onStepInto), true);
    button(bar, "Step over", "Step over (F10)", G_CALLBACK(onStepOver), true);
    button(bar, "Step out", "Step out (Shift+F11)", G_CALLBACK(onStepOut), true);
    button(bar, "Run to cursor", "Run to the line selected in the disassembly",
           G_CALLBACK(onRunToCursor), true);
    GtkWidget* breakLabel = gtk_label_new_with_mnemonic("Brea_k at:");
    gtk_box_append(GTK_BOX(bar), breakLabel);
    breakEntry = gtk_entry_new();
    gtk_label_set_mnemonic_widget(GTK_LABEL(breakLabel), breakEntry);
    gtk_entry_set_placeholder_text(GTK_ENTRY(breakEntry), "address, name, write 8000-80FF ...");
    gtk_editable_set_width_chars(GTK_EDITABLE(breakEntry), 16);
    gtk_widget_set_tooltip_text(breakEntry,
                                "Sets or removes a breakpoint: 4A2B, $4A2B, 0x4A2B or "
                                "a name from the symbol file, then Return");
    // Return in the entry does the work. The entry is not in pausedOnly, because onBreakAt makes
    // its own pause when one is needed.
    g_signal_connect(breakEntry, "activate", G_CALLBACK(onBreakAt), nullptr);
    gtk_box_append(GTK_BOX(bar), breakEntry);
    button(bar, "Load symbols...",
           "Names for addresses: pasmo's symbol table or NAME = VALUE lines",
           G_CALLBACK(onLoadSymbols), false);
    return bar;
}

GtkWidget* buildListing() {
    listing = GTK_LIST_BOX(gtk_list_box_new());
    gtk_list_box_set_selection_mode(listing, GTK_SELECTION_SINGLE);
    // The rows are made once and only get new texts later, so a selected row stays selected by
    // position while the address in it may change.
    for (int row = 0; row < listingRows; ++row) {
        GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        listingMarks[row] = gtk_button_new_with_label(" ");
        gtk_widget_add_css_class(listingMarks[row], "flat");
        gtk_widget_add_css_class(listingMarks[row], "mark");
        gtk_widget_set_tooltip_text(listingMarks[row], "Breakpoint on this line");
        // The row number travels in the pointer itself, so there is nothing to allocate or free.
        g_signal_connect(listingMarks[row], "clicked", G_CALLBACK(onToggleMark),
                         GINT_TO_POINTER(row));
        pausedOnly.push_back(listingMarks[row]);
        listingLabels[row] = monoLabel();
        gtk_box_append(GTK_BOX(line), listingMarks[row]);
        gtk_box_append(GTK_BOX(line), listingLabels[row]);
        gtk_list_box_append(listing, line);
    }
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), GTK_WIDGET(listing));
    gtk_widget_set_vexpand(scroller, TRUE);
    gtk_widget_set_hexpand(scroller, TRUE);
    gtk_widget_set_size_request(scroller, 420, -1);
    return frame("Disassembly", scroller);
}

GtkWidget* buildRegisters() {
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
    for (size_t k = 0; k < registerFields.size(); ++k) {
        // A reference, so that the entry made below is stored in the table and not in a copy.
        RegisterField& field = registerFields[k];
        GtkWidget* name = gtk_label_new_with_mnemonic(field.name);
        gtk_label_set_xalign(GTK_LABEL(name), 1);
        field.entry = gtk_entry_new();
        gtk_label_set_mnemonic_widget(GTK_LABEL(name), field.entry);
        gtk_widget_add_css_class(field.entry, "mono");
        gtk_editable_set_width_chars(GTK_EDITABLE(field.entry), 5);
        gtk_editable_set_max_width_chars(GTK_EDITABLE(field.entry), 5);
        gtk_widget_set_hexpand(field.entry, FALSE);
        g_signal_connect(field.entry, "activate", G_CALLBACK(onRegisterEdited),
                         GINT_TO_POINTER(int(k)));
        pausedOnly.push_back(field.entry);
        // Seven fields to a column pair, label and entry: k = 6 goes to column 0, row 6, and k = 9
        // to column 2, row 2.
        const int column = int(k / 7) * 2, row = int(k % 7);
        gtk_grid_attach(GTK_GRID(grid), name, column, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), field.entry, column + 1, row, 1, 1);
    }
    GtkWidget* flags = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    for (FlagBox& flag : flagBoxes) {
        flag.check = gtk_check_button_new_with_label(flag.name);
        g_signal_connect(flag.check, "toggled", G_CALLBACK(onFlagToggled),
                         GINT_TO_POINTER(int(flag.bit)));
        pausedOnly.push_back(flag.check);
        gtk_box_append(GTK_BOX(flags), flag.check);
    }
    iffCheck = gtk_check_button_new_with_label("IFF1");
    g_signal_connect(iffCheck, "toggled", G_CALLBACK(onIffToggled), nullptr);
    pausedOnly.push_back(iffCheck);
    gtk_box_append(GTK_BOX(flags), iffCheck);
    // Row 7 is the first below the seven rows of fields; the flags span both column pairs.
    gtk_grid_attach(GTK_GRID(grid), flags, 0, 7, 4, 1);
    return frame("Registers (hexadecimal; Return sets one)", grid);
}

GtkWidget* buildMemory() {
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    GtkWidget* goToLabel = gtk_label_new_with_mnemonic("_Go to:");
    gtk_box_append(GTK_BOX(row), goToLabel);
    memoryGoTo = gtk_entry_new();
    gtk_label_set_mnemonic_widget(GTK_LABEL(goToLabel), memoryGoTo);
    gtk_editable_set_width_chars(GTK_EDITABLE(memoryGoTo), 12);
    g_signal_connect(memoryGoTo, "activate", G_CALLBACK(onGoTo), nullptr);
    gtk_box_append(GTK_BOX(row), memoryGoTo);
    gtk_box_append(GTK_BOX(row), gtk_label_new("Follow:"));
    // The order is the one followedAddress counts by, and the null at the end closes the list for
    // GTK.
    static const char* const registers[] = {"none", "PC", "SP", "HL",   "DE",
                                            "BC",   "IX", "IY", nullptr};
    memoryFollow = gtk_drop_down_new_from_strings(registers);
    g_signal_connect(memoryFollow, "notify::selected", G_CALLBACK(onFollowChanged), nullptr);
    gtk_box_append(GTK_BOX(row), memoryFollow);
    GtkWidget* writeLabel = gtk_label_new_with_mnemonic("_Write:");
    gtk_box_append(GTK_BOX(row), writeLabel);
    memoryEditEntry = gtk_entry_new();
    gtk_label_set_mnemonic_widget(GTK_LABEL(writeLabel), memoryEditEntry);
    gtk_entry_set_placeholder_text(GTK_ENTRY(memoryEditEntry), "8000: 3E 01");
    gtk_widget_set_hexpand(memoryEditEntry, TRUE);
    g_signal_connect(memoryEditEntry, "activate", G_CALLBACK(onMemoryEdit), nullptr);
    // Only the write entry depends on a pause; an address to go to or a register to follow can be
    // chosen while the calculator runs.
    pausedOnly.push_back(memoryEditEntry);
    gtk_box_append(GTK_BOX(row), memoryEditEntry);
    gtk_box_append(GTK_BOX(column), row);

    GtkWidget* text = gtk_text_view_new();
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
    // The buffer belongs to the text view and lives as long as it does.
    memoryBuffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text));
    // fillMemory looks this tag up by name, so it must exist before the first fill.
    gtk_text_buffer_create_tag(memoryBuffer, "changed", "foreground", "#c01c28", "weight",
                               PANGO_WEIGHT_BOLD, nullptr);
    gtk_box_append(GTK_BOX(column), text);
    return frame("Memory", column);
}

void installStyle() {
    // The style is added to the display, not to the window, so once is enough however often the
    // window is opened.
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        provider,
        ".mono { font-family: monospace; } .changed { color: #c01c28; font-weight: bold; } "
        ".mark { color: #c01c28; min-width: 16px; padding: 0 2px; } .status { font-weight: bold; }",
        -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The display keeps its own reference to the provider.
    g_object_unref(provider);
}

void addKey(GtkEventController* shortcuts, guint key, GdkModifierType modifiers,
            GtkShortcutFunc callback) {
    // The controller takes over the shortcut, and the shortcut its trigger and action, so nothing
    // is released here.
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(shortcuts),
        gtk_shortcut_new(gtk_keyval_trigger_new(key, modifiers),
                         gtk_callback_action_new(callback, nullptr, nullptr)));
}

gboolean onDebuggerCloseRequest(GtkWindow* window, gpointer) {
    // Lets a paused calculator run on, or changes the loop of a running one.
    closeDebugger();
    // An edit still waiting for its pause is dropped; if that pause comes all the same, pausedNow
    // finds no window and continues.
    pendingEdits.clear();
    gtk_window_destroy(window);
    // The window has been destroyed here already, so the default handling of the close is stopped.
    return TRUE;
}

void onDebuggerDestroy(GtkWidget*, gpointer) {
    debuggerWindow = nullptr;
    // The widgets go with the window; pointers left in the list would be used by the next
    // setPausedOnly.
    pausedOnly.clear();
    // A window opened later starts without marks, as its first stop has nothing before it.
    memoryBeforeValid = stoppedBefore = false;
}

void createDebuggerWindow() {
    installStyle();
    // Must come before buildRegisters, which makes one entry for each field in the table.
    buildRegisterFields();
    debuggerWindow = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(debuggerWindow, 980, 680);
    if (application) gtk_window_set_application(debuggerWindow, application);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_margin_start(column, 6);
    gtk_widget_set_margin_end(column, 6);
    gtk_widget_set_margin_top(column, 6);
    gtk_widget_set_margin_bottom(column, 6);
    gtk_box_append(GTK_BOX(column), buildToolbar());
    statusLabel = gtk_label_new("");
    gtk_widget_add_css_class(statusLabel, "status");
    gtk_label_set_xalign(GTK_LABEL(statusLabel), 0);
    gtk_box_append(GTK_BOX(column), statusLabel);

    GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_append(GTK_BOX(middle), buildListing());
    GtkWidget* side = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_append(GTK_BOX(side), buildRegisters());
    GtkWidget* lower = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    stackLabel = monoLabel();
    portsLabel = monoLabel();
    gtk_box_append(GTK_BOX(lower), frame("Stack", stackLabel));
    gtk_box_append(GTK_BOX(lower), frame("Ports and LCD", portsLabel));
    GtkWidget* breaks = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    breakpointList = monoLabel();
    gtk_widget_set_vexpand(breakpointList, TRUE);
    gtk_box_append(GTK_BOX(breaks), breakpointList);
    GtkWidget* clear = gtk_button_new_with_label("Clear all");
    gtk_widget_set_tooltip_text(clear, "Removes every breakpoint and watch");
    // Not in pausedOnly, as onClearBreakpoints pauses a running calculator by itself.
    g_signal_connect(clear, "clicked", G_CALLBACK(onClearBreakpoints), nullptr);
    gtk_box_append(GTK_BOX(breaks), clear);
    gtk_box_append(GTK_BOX(lower), frame("Breakpoints", breaks));
    gtk_box_append(GTK_BOX(side), lower);
    gtk_box_append(GTK_BOX(middle), side);
    gtk_box_append(GTK_BOX(column), middle);
    gtk_box_append(GTK_BOX(column), buildMemory());
    gtk_window_set_child(debuggerWindow, column);

    GtkEventController* shortcuts = gtk_shortcut_controller_new();
    // In the capture phase the window sees the keys before the focused widget does, so F10 and the
    // others work while an entry has the focus.
    gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
    addKey(shortcuts, GDK_KEY_F5, GdkModifierType(0), keyContinue);
    addKey(shortcuts, GDK_KEY_F10, GdkModifierType(0), keyStepOver);
    addKey(shortcuts, GDK_KEY_F11, GdkModifierType(0), keyStepInto);
    addKey(shortcuts, GDK_KEY_F11, GDK_SHIFT_MASK, keyStepOut);
    gtk_widget_add_controller(GTK_WIDGET(debuggerWindow), shortcuts);
    gtk_window_set_focus(debuggerWindow, breakEntry);

    g_signal_connect(debuggerWindow, "close-request", G_CALLBACK(onDebuggerCloseRequest), nullptr);
    g_signal_connect(debuggerWindow, "destroy", G_CALLBACK(onDebuggerDestroy), nullptr);
}

}  // namespace

// From then on each published pause reaches pausedNow by way of the hook.
void installDebugger() { installDebugSession(paused); }

void showDebugger() {
    if (!calculatorRunning()) {
        showMessage(GTK_MESSAGE_INFO, "No calculator runs",
                    "The debugger shows a running calculator: open a ROM image or run the demo "
                    "first.");
        return;
    }
    // An existing window is used again and only brought to the front; openDebugger then does
    // nothing if the session is open already.
    if (!debuggerWindow) createDebuggerWindow();
    openDebugger();
    // A stop already shown must not count as new, or asking for the window twice would make the
    // current values their own predecessors and wipe the red marks.
    if (emulationPaused()) showPaused(stopText(lastStop()), !stoppedBefore);
    else showRunning();
    // showRunning fills no view, but breakpoints set earlier should be listed in a new window from
    // the start.
    fillBreakpointList();
    gtk_window_present(debuggerWindow);
}

// Needs no window: a failure is then reported in a dialog without a parent.
void loadDebuggerSymbols(const std::string& fileName) { loadSymbolsFrom(fileName); }

void debuggerMachineReplaced() {
    // The pause is the same one, so this is no new stop, and replaced register values are marked
    // against the stop before.
    if (debuggerWindow && emulationPaused()) fillViews(false);
}

void endDebugger() {
    pendingEdits.clear();
    // Destroying a window does not send "close-request", so the steps of onDebuggerCloseRequest
    // are made here one by one.
    if (debuggerWindow) gtk_window_destroy(debuggerWindow);
    closeDebugger();
}
