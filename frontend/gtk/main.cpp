// abacore: the emulated TI-85 in a GTK 4 window. One GtkApplication: the first start opens the
// window and starts the calculator with the files of its command line; a later start hands its
// arguments to the running copy (over D-Bus, by GApplication) and ends with 0, and the running
// copy comes to the front with its open dialog; a file it names alone is taken as one dropped
// on the window. --help, --version and bad usage are answered
// by the starting process itself.

#include <cstdio>

#include "frontend/gtk/gtk_program.h"
#include "frontend/posix/posix_files.h"
#include "frontend/session/closing.h"
#include "frontend/startup/program_options.h"

GtkApplication* application = nullptr;

namespace {

constexpr int exitUsage = 64;

RomChoice choiceOf(const ProgramOptions& options) {
    if (options.demo) return demoChoice();
    if (!options.romName.empty()) return romFileChoice(options.romName);
    if (!viewSettings.lastRom.empty()) return romFileChoice(viewSettings.lastRom);
    return romFileChoice(defaultRomName());
}

void setStateFiles(const ProgramOptions& options) {
    romStateFile =
        !options.demo && !options.stateName.empty() ? options.stateName : defaultStateName();
    demoStateFile =
        options.demo && !options.stateName.empty() ? options.stateName : demoStateName();
}

void firstStart(const ProgramOptions& options) {
    loadSettings();
    if (!loadSkinPicture())
        std::fputs("abacore: the calculator picture the program carries cannot be read\n", stderr);
    if (options.scale) viewSettings.scale = options.scale;
    setStateFiles(options);
    createMainWindow();
    startTimer();
    startCalculator(choiceOf(options));
}

// The running copy's answer to another start: its scale, and its files when no calculator
// runs here yet; a running one is not replaced behind the user's back (a ROM image alone is
// offered, as a dropped one is).
void secondStart(ProgramOptions options, const char* folder) {
    options.romName = absoluteName(options.romName, folder);  // named in the other's folder
    options.stateName = absoluteName(options.stateName, folder);
    if (options.scale) showAtScale(options.scale, false);
    presentProgram();
    if (closeInProgress()) return;  // the open prompt or box has come to the front
    const bool filesNamed = options.demo || !options.romName.empty() || !options.stateName.empty();
    if (!filesNamed) return;
    if (calculatorRunning()) {
        // "Open with" in a file manager hands over a file alone: taken as a dropped one (a
        // calculator file is sent to the calculator, a ROM image offered).
        if (!options.romName.empty() && options.stateName.empty() && !options.demo) {
            offerDroppedFiles({options.romName});
            return;
        }
        showMessage(GTK_MESSAGE_INFO, "Abacore is already running",
                    "The files named on the new command line are not used, so that the running "
                    "calculator is not replaced. Close it first, or choose Open ROM... in its "
                    "menu.");
        return;
    }
    setStateFiles(options);
    dismissNoRomDialog();
    switchCalculator(choiceOf(options));
}

int onCommandLine(GApplication*, GApplicationCommandLine* commandLine, gpointer) {
    int count = 0;
    gchar** arguments = g_application_command_line_get_arguments(commandLine, &count);
    ProgramOptions options;
    std::string error;
    bool valid = parseProgramOptions(count - 1, arguments + 1, options, error);
    g_strfreev(arguments);
    if (!valid) {
        g_application_command_line_printerr(commandLine, "abacore: %s\n", error.c_str());
        return exitUsage;
    }
    if (!mainWindow) firstStart(options);
    else secondStart(options, g_application_command_line_get_cwd(commandLine));
    return 0;
}

void onStartup(GApplication*, gpointer) {
    installGtkHost();
    setupActions();
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    std::string error;
    if (!parseProgramOptions(argc - 1, argv + 1, options, error)) {
        std::fprintf(stderr, "abacore: %s\nTry abacore --help.\n", error.c_str());
        return exitUsage;
    }
    if (options.showHelp) {
        std::fputs(programUsage, stdout);
        return 0;
    }
    if (options.showVersion) {
        std::fputs(programVersion, stdout);
        return 0;
    }
    installFileHost(posixFileHost());
    application = gtk_application_new(applicationId, G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(application, "startup", G_CALLBACK(onStartup), nullptr);
    g_signal_connect(application, "command-line", G_CALLBACK(onCommandLine), nullptr);
    int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
