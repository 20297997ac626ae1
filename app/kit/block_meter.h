#pragma once

#include <QString>

class QWidget;

namespace ledgio {

// What a benchmark reads of a running program: every turn of the interface
// thread that kept it from its events longer than a threshold, and named
// moments the screens reach ("dashboard with figures", "card shown
// inventory", "saved shown"). Off unless LEDGIO_BLOCK_LOG names a file; then
// each is one line appended to it, its time first, in ms of the system's
// monotonic clock:
//
//   <start ms> block <length ms>     a turn longer than LEDGIO_BLOCK_MS (50 unless told)
//   <ms> mark <name>                 a moment reached
//
// A turn is the time the thread spends between two waits for events (two
// polls of its glib event loop): what a user feels as a window that does not
// answer. A moment tied to a painting (markWhenPainted) is stamped at the end
// of the turn that painted it, when the picture is handed to the screen.
//
// LEDGIO_BLOCK_SCRIPT drives the program as a user would, for a benchmark
// that cannot reach its windows from outside (an offscreen run). Steps are
// separated by ';':
//
//   until <name>    waits until a moment whose name starts with <name> is marked
//   pause <ms>      waits that long
//   click <key>     clicks the visible, enabled widget whose object name,
//                   "moduleKey" property or accessible name is <key>, waiting
//                   for it to appear; "<outer>/<key>" looks only inside the
//                   visible widget named <outer> (a dialog sheet over a
//                   screen with a button of the same name). A button is
//                   pressed; any other widget takes the keyboard, as a field
//                   clicked into does. Marks "click <key>" as it goes.
//   type <text>     types <text> into the widget that has the keyboard, one
//                   key a turn, as keys come from a keyboard (the rest of the
//                   step, spaces included)
//   key <name>      presses and releases one key in the widget that has the
//                   keyboard, named as QKeySequence names it: Return, Down,
//                   Escape, Tab; marks "key <name>"
//   quit            ends the program
//
// Keys are sent to the widget, not through the window's shortcuts.
//
// With the variables unset nothing is installed: each call below costs one test.
namespace BlockMeter {

// Reads the variables and, when asked for, starts the meter and the script.
// Called once by the shell as the program starts.
void startFromEnvironment();

bool on();

// Writes moment `name` now.
void mark(const QString& name);

// Writes moment `name` at the end of the turn that first paints `widget`.
void markWhenPainted(QWidget* widget, const QString& name);

// Writes moment `name` at the end of the next turn that paints anything in
// the window of `widget`: what the user sees once something over it went
// away (a dialog sheet closed), whatever is painted in its place.
void markWhenWindowPainted(QWidget* widget, const QString& name);

}  // namespace BlockMeter

}  // namespace ledgio
