// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// abacore: the emulated TI-85 in a GTK 4 window. One GtkApplication: the first start opens the
// window and starts the calculator with the files of its command line; a later start hands its
// arguments to the running copy (over D-Bus, by GApplication) and ends with 0, and the running
// copy comes to the front with its open dialog. The files to open that a command line names
// (as "Open with" in a file manager hands them over) are taken as files dropped on the window:
// a ROM image named alone starts when no calculator runs yet. Without a session bus each start
// runs on its own, and says so once. --help, --version and bad usage are answered by the
// starting process itself.

#include <cstdio>
#include <cstring>

#include "frontend/gtk/gtk_program.h"
#include "frontend/posix/posix_files.h"
#include "frontend/session/closing.h"
#include "frontend/startup/program_options.h"
#include "frontend/startup/rom_check.h"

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

// The files to open as names of this computer: a name is taken in `folder` (the working folder
// of the start that named it), a file:// URI as the file it names. Other URIs are named in a
// message and left out.
std::vector<std::string> localFiles(const std::vector<std::string>& arguments, const char* folder) {
    std::vector<std::string> names;
    std::string remote;
    for (const std::string& argument : arguments) {
        GFile* file = g_file_new_for_commandline_arg_and_cwd(argument.c_str(), folder);
        gchar* path = g_file_get_path(file);
        g_object_unref(file);
        if (path) names.emplace_back(path);
        else remote += (remote.empty() ? "\"" : ", \"") + argument + "\"";
        g_free(path);
    }
    if (!remote.empty())
        showMessage(GTK_MESSAGE_ERROR, "This file cannot be used",
                    remote + ": only files of this computer can be opened.");
    return names;
}

// With no calculator running, a ROM image named alone among the files to open is the one to
// start (taken out of the list); the calculator files and anything else are offered after it.
bool takeRomImage(std::vector<std::string>& files, const ProgramOptions& options,
                  RomChoice& choice) {
    if (files.size() != 1 || options.demo || !options.romName.empty()) return false;
    const char* name = files.front().c_str();
    if (classifyDroppedFile(name) == DroppedFile::CalculatorFile) return false;
    if (checkRomFile(name).problem != RomProblem::None) return false;
    choice = romFileChoice(files.front());
    files.clear();
    return true;
}

void firstStart(const ProgramOptions& options, const char* folder) {
    loadSettings();
    if (!loadSkinPicture())
        std::fputs("abacore: the calculator picture the program carries cannot be read\n", stderr);
    if (options.scale) viewSettings.scale = options.scale;
    setStateFiles(options);
    createMainWindow();
    startTimer();
    std::vector<std::string> files = localFiles(options.files, folder);
    RomChoice choice = choiceOf(options);
    takeRomImage(files, options, choice);
    startCalculator(choice);
    offerDroppedFiles(files);
    if (!options.symbolsName.empty()) loadDebuggerSymbols(options.symbolsName);
}

// The running copy's answer to another start: its scale, and its files when no calculator
// runs here yet; a running one is not replaced behind the user's back (a ROM image alone is
// offered, as a dropped one is).
void secondStart(ProgramOptions options, const char* folder) {
    options.romName = absoluteName(options.romName, folder);  // named in the other's folder
    options.stateName = absoluteName(options.stateName, folder);
    if (options.scale) showAtScale(options.scale, false);
    if (!options.symbolsName.empty())
        loadDebuggerSymbols(absoluteName(options.symbolsName, folder));
    presentProgram();
    if (closeInProgress()) return;  // the open prompt or box has come to the front
    std::vector<std::string> files = localFiles(options.files, folder);
    const bool filesNamed = !options.romName.empty() || !options.stateName.empty();
    if (calculatorRunning()) {
        // A --rom alone is taken as a file to open as well (a calculator file is sent to the
        // calculator, a ROM image offered).
        if (filesNamed && options.stateName.empty() && !options.demo) {
            files.insert(files.begin(), options.romName);
        } else if (filesNamed) {
            showMessage(GTK_MESSAGE_INFO, "Abacore is already running",
                        "The files named on the new command line are not used, so that the "
                        "running calculator is not replaced. Close it first, or choose Open "
                        "ROM... in its menu.");
        } else if (options.demo) {
            showMessage(GTK_MESSAGE_INFO, "Abacore is already running",
                        "The demo is not started, so that the running calculator is not "
                        "replaced. Close it first, or choose Run the demo in its menu.");
        }
        offerDroppedFiles(files);
        return;
    }
    RomChoice choice = choiceOf(options);
    const bool romTaken = takeRomImage(files, options, choice);
    if (filesNamed || options.demo || romTaken) {
        setStateFiles(options);
        dismissNoRomDialog();
        switchCalculator(choice);
    }
    offerDroppedFiles(files);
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
    const char* folder = g_application_command_line_get_cwd(commandLine);
    if (!mainWindow) firstStart(options, folder);
    else secondStart(options, folder);
    return 0;
}

// Without a session bus GTK warns about it on every start; the program has said so itself.
GLogWriterOutput writeLogWithoutBusWarning(GLogLevelFlags level, const GLogField* fields,
                                           gsize count, gpointer data) {
    constexpr char busWarning[] = "Unable to acquire session bus";
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "MESSAGE") != 0 || !fields[i].value) continue;
        const auto* message = static_cast<const char*>(fields[i].value);
        const size_t length =
            fields[i].length < 0 ? std::strlen(message) : size_t(fields[i].length);
        if (length >= sizeof busWarning - 1 &&
            std::memcmp(message, busWarning, sizeof busWarning - 1) == 0)
            return G_LOG_WRITER_HANDLED;
    }
    return g_log_writer_default(level, fields, count, data);
}

// One copy per desktop session needs the session bus (`bus`, the connection that GApplication
// then uses too); without one this copy runs alone.
GApplicationFlags applicationFlags(GDBusConnection*& bus) {
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus) return G_APPLICATION_HANDLES_COMMAND_LINE;
    std::fprintf(stderr,
                 "abacore: no session bus (%s): this copy runs on its own, and another start "
                 "opens a window of its own\n",
                 error ? error->message : "unknown reason");
    g_clear_error(&error);
    g_log_set_writer_func(writeLogWithoutBusWarning, nullptr, nullptr);
    return GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE);
}

void onStartup(GApplication*, gpointer) {
    // The windows' icon is the installed theme's (the desktop entry's Icon).
    gtk_window_set_default_icon_name(applicationId);
    installGtkHost();
    installDebugger();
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
    GDBusConnection* bus = nullptr;
    application = gtk_application_new(applicationId, applicationFlags(bus));
    g_signal_connect(application, "startup", G_CALLBACK(onStartup), nullptr);
    g_signal_connect(application, "command-line", G_CALLBACK(onCommandLine), nullptr);
    int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    if (bus) g_object_unref(bus);
    return status;
}
