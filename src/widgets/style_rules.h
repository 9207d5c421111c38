#pragma once
// The application's style rules, one table per area of the program, so work
// on one area's pages does not meet another's in one file. Each table is
// written in the sheet's own syntax: rules by object name (by class where
// pages rename the widget), and `%{name}` for a colour of sheetColors(). A
// focus ring that is wider than the border takes its width from the padding,
// so the text keeps its room. themeStyleSheet() joins them in this order; a
// rule matched by class or property (not by object name) keeps its place in
// the order, as the later of two equal rules wins.

namespace veltrix::style_rules {

// The sign-in page and the desktop frame: app bar, rail, user menu, upload
// popover, search and the notice bar.
extern const char* const frame;
// Shared controls: counters, editable fields, dialogs and their buttons, chips,
// lists, toasts, grids and the plain button looks.
extern const char* const controls;
// The lot grid, its column settings, the lot page and the tasks and triggers
// pages.
extern const char* const lots;
// The dashboard, its reports, the crawler and the import page.
extern const char* const tools;
// The organisation pages: users, accounts, communities, builders, divisions
// and settings.
extern const char* const organisations;
// The notes drawer, its note cards and input, and the attachment gallery.
extern const char* const notes;

}  // namespace veltrix::style_rules
