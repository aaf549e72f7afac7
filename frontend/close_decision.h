#pragma once
// The portable decisions of closing the main window. The Windows program's WM_CLOSE handler:
//
//   switch (closeStep()) {
//   case CloseStep::ReportIllegalOpcode:   // the emulation thread ended on an illegal opcode
//       formatIllegalOpcodeReport(regs.pc, text); show it (no owner, error icon);
//       forgetEndedThread(); DestroyWindow; break;
//   case CloseStep::Destroy:               // the ROM failed: nothing runs, nothing to save
//       DestroyWindow; break;
//   case CloseStep::AskToSave:
//       switch (answerSavePrompt(DialogBoxParamA(... 106 ...), window)) {
//       case PromptOutcome::KeepRunning: break;        // Cancel, or no usable answer
//       case PromptOutcome::Destroy: DestroyWindow; break;
//       case PromptOutcome::SaveFailed:                 // the calculator runs on
//           formatSaveFailedMessage(text); show it (owned by the window, error icon); break;
//       }
//   }
//
// WM_QUERYENDSESSION runs the same handler and answers true when emulationThread is nullptr
// afterwards.

#include <cstddef>
#include <cstdint>

#include "frontend/host_services.h"

enum class CloseStep { ReportIllegalOpcode, Destroy, AskToSave };

// runResult 5 first, then romFailed, else the prompt.
CloseStep closeStep();

// Releases the handle of a thread that has ended by itself (after the illegal opcode) and
// clears emulationThread. No stop request is posted.
void forgetEndedThread();

inline constexpr int32_t promptYes = 6;     // IDYES, also Enter
inline constexpr int32_t promptNo = 7;      // IDNO
inline constexpr int32_t promptCancel = 2;  // IDCANCEL, also Esc and the close box

enum class PromptOutcome { KeepRunning, Destroy, SaveFailed };

// Acts on the save prompt's result:
//   Yes: stopEmulation; when it stopped cleanly, saveState; Destroy, unless the save failed:
//        then a new emulation thread continues from the state where it stopped (SaveFailed,
//        the window stays and shows the error). A stop that had to terminate the thread
//        destroys the window without saving.
//   No:  stopEmulation, Destroy.
//   Cancel and every other result: KeepRunning; the emulation thread is not touched.
PromptOutcome answerSavePrompt(int32_t promptResult, HostWindow window);

inline constexpr size_t saveFailedMessageCapacity = 1024;

// For the error box after a failed saveState: "The calculator state could not be saved to
// <stateFileName>: <saveFailureReason>.", or without a known reason "The calculator state could
// not be saved to <stateFileName>."
void formatSaveFailedMessage(char (&text)[saveFailedMessageCapacity]);
