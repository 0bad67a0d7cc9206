// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orva {

/// "orva --export FOLDER [--client NAME] [--since YYYY-MM-DD] [--run FILE] [--data DIR]": the
/// per-trial table of the data folder for scripts and for a server without a desktop. Runs on a
/// QCoreApplication, so it needs no display; decided before any widget exists.
class CommandLineExport
{
public:
    /// Exit codes: every selected run exported; bad arguments; nothing written; the table was
    /// written but some run files could not be read (they are named on stderr).
    enum ExitCode { Exported = 0, Failed = 1, Usage = 2, SomeUnreadable = 3 };

    /// True when the arguments ask for an export rather than the window.
    static bool isRequested(int argc, char **argv);
    /// Makes its own QCoreApplication; call with no application object alive.
    static int run(int argc, char **argv);
};

} // namespace orva
