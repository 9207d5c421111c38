#pragma once
// A note as the service last had it, kept while an edit of it waits or was
// refused: the edit shows the user's note (text, e-mail choice, photos) until
// it is sent, and a discard brings back every part of it the edits touched.
// Each part is kept in the database's settings under its own name and the
// note's id, from the first unsent edit until no unsent edit is left.

#include "database/db_context.h"

#include <QString>

namespace veltrix::db {

// Keeps the note as the service has it, before its first unsent edit writes
// over it; a note the service never had keeps nothing, and a later edit
// finds the service's note kept already.
void keepServiceNote(DbContext& c, const QString& noteId);
// Lays the kept note back: its text and e-mail choice, the photos the edits
// removed (with a queued upload the removal canceled), and without the
// photos they added, whose queued uploads are canceled and whose files the
// attachment cleanup deletes. A part kept by no edit (photos kept by an
// older version) stays as it is. False when nothing is kept.
bool restoreServiceNote(DbContext& c, const QString& noteId);
// After a sync wrote the service's notes: for each note in `localNotes` (a
// table of the rows as they were here, with the columns of
// keptNoteColumns()) with an unsent edit, what the service sent becomes the
// kept part, and with `restoreLocal` the user's value goes back over it. A
// sync never writes over an unsent edit.
void keepUnsentNoteTexts(DbContext& c, const QString& localNotes, bool restoreLocal);
// "job_site_note_id_external, content, is_email_note": what a sync sets
// aside of a note with an unsent edit.
QString keptNoteColumns();
// Forgets the kept notes that no unsent edit stands for.
void forgetStaleServiceNotes(DbContext& c);

}  // namespace veltrix::db
