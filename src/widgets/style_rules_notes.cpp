/*
 * Holds the look of the notes drawer, the note input and the attachment gallery, as one constant
 * string with named colours to be filled in. The panels nest, so lists and text fields are mostly
 * transparent and let the panel behind them show. Properties mark the variants: own for the user's
 * own notes, full for the drop overlay, and look for the send and email buttons.
 */
#include "widgets/style_rules.h"

namespace veltrix::style_rules {

// photoEditArea reserves its focus ring as a transparent 2px border and focus changes the colour
// alone, so the photo does not shift. The send and email buttons stay transparent unless look is
// ready or editing; the editing fill is the same colour as the editing badge, so both change
// together. Black text on the badge and on cancelNoteEdit is literal and does not follow the
// theme, so their backgrounds have to stay light enough to read in each colour set. On hover or
// focus deletePhoto fills with its own border colour.
const char* const notes = R"(
QWidget#noteShade { background: %{noteShade}; }
QWidget#notesDrawer { background: %{canvas}; border-left: 1px solid %{divider}; }
QWidget#noteCategories, QWidget#categoryNotes { background: %{notePanel}; }
QWidget#notesHeader, QWidget#categoryHeader { background: %{notePanelHeader}; }
QListView#categoryCards { background: transparent; padding-top: 8px; padding-bottom: 8px; }
QListView#noteList, QListView#photoGrid, QListView#attachmentStrip { background: transparent; }
QLabel#categoryTitle { font-size: 18px; font-weight: 600; color: %{noteCategoryLabel}; }
QWidget#dropOverlay { background: %{noteDropOverlay}; }
QLabel#dropOverlayText { color: %{disabled}; }
QLabel#dropOverlayText[full="true"] { color: %{noteLimit}; }
QLabel#noteAuthor { font-size: 15px; font-weight: 700; color: %{noteAuthor}; }
QLabel#noteAuthor[own="true"] { color: %{noteOwnAuthor}; }
QLabel#noteDate { color: %{disabled}; }
QLabel#noteNotSent { color: %{noteNotSent}; font-weight: 600; }
QLabel#noteEditingBadge { background: %{noteEditing}; color: black; font-size: 10px; border-radius: 4px;
  padding: 2px 8px; }
QWidget#newNoteControls { background: %{noteInput}; border-top: 1px solid %{noteInputBorder};
  border-top-left-radius: 6px; border-top-right-radius: 6px; }
QLabel#noteInvitation { font-size: 16px; font-weight: 300; color: %{noteHint}; }
QWidget#noteInputBox { background: %{noteInput}; border: 1px solid %{noteInputBorder}; border-radius: 6px; }
QPlainTextEdit#noteTextField { background: transparent; color: %{noteHint}; padding: 10px 12px; font-size: 14px; }
QLabel#noteLengthWarning, QLabel#sendBlockedReason { color: %{noteEditing}; }
QPushButton#cancelNoteEdit { color: black; background: %{noteCancel}; border-radius: 6px; padding: 0 8px;
  min-height: 30px; }
QPushButton#sendNote, QToolButton#emailNote { background: transparent; border-radius: 4px; padding: 0 8px; border: none; }
QPushButton#sendNote[look="ready"], QToolButton#emailNote[look="ready"] { background: %{noteSend}; }
QPushButton#sendNote[look="editing"], QToolButton#emailNote[look="editing"] { background: %{noteEditing}; }
QToolButton#removeAttachment { background: %{noteRemoveCircle}; border: none; border-radius: 12px; padding: 0; }
QToolButton#removeAttachment:focus { border: 2px solid %{focus}; }
QDialog#attachmentGallery { background: %{gallery}; }
QWidget#galleryTopBar, QWidget#galleryNotePanel { background: %{galleryBar}; }
QScrollArea#galleryPages, QScrollArea#galleryPages > QWidget > QWidget { background: %{gallery}; }
QLabel#galleryEmpty { color: %{disabled}; }
QLabel#galleryNoteCategory { font-size: 16px; font-weight: 700; }
QTextBrowser#galleryNoteText { background: transparent; }
QToolButton#deletePhoto { background: %{galleryDelete}; border: 1px solid %{galleryDeleteLine}; border-radius: 22px; }
QToolButton#deletePhoto:hover, QToolButton#deletePhoto:focus { background: %{galleryDeleteLine}; }
QLabel#photoEditArea { border: 2px solid transparent; }
QLabel#photoEditArea:focus { border-color: %{focus}; }
)";

}  // namespace veltrix::style_rules
