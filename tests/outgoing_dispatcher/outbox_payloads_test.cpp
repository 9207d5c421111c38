// The outbox's own payloads: their JSON objects and the upload's extension.

#include "outgoing_dispatcher/outbox_payloads.h"

#include "model/wire_errors.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltrix {
namespace {

using json = nlohmann::ordered_json;

// Checks the outbox payloads that are written as JSON text: their exact keys and key order,
// equality once the text is parsed back, and refusal of data of another shape. It also checks the
// extension an upload derives from its path. The raw text is compared, so a renamed or reordered
// key fails here even if both directions still agree.
TEST(OutboxPayloads, JsonObjectsRoundTripWithTheirKeysInOrder) {
  const JobSiteNoteDelete deletion{QStringLiteral("N-1")};
  EXPECT_EQ(deletion.toJsonText(), R"({"job_site_note_id_external":"N-1"})");
  EXPECT_EQ(JobSiteNoteDelete::fromJson(json::parse(deletion.toJsonText())), deletion);

  const JobSiteNoteAttachmentUpload upload{QStringLiteral("A-1"), QStringLiteral("L1/N-1.A-1.webp")};
  EXPECT_EQ(upload.toJsonText(), R"({"attachmentId":"A-1","path":"L1/N-1.A-1.webp"})");
  EXPECT_EQ(JobSiteNoteAttachmentUpload::fromJson(json::parse(upload.toJsonText())), upload);
}

TEST(OutboxPayloads, DataOfAnotherShapeIsRefused) {
  for (const char* text :
       {R"([])", R"(null)", R"({"job_site_note_id_external":7})", R"({"attachmentId":"A"})", R"({"path":"x.jpg"})"}) {
    SCOPED_TRACE(text);
    const json value = json::parse(text);
    EXPECT_THROW(JobSiteNoteAttachmentUpload::fromJson(value), wire::DeserializationError);
    // The key is looked for first because reading an absent key of a const JSON value is
    // undefined. The one text that has it holds the number 7, so all five texts must be refused as
    // a deletion too.
    if (!value.contains("job_site_note_id_external") || !value["job_site_note_id_external"].is_string())
      EXPECT_THROW(JobSiteNoteDelete::fromJson(value), wire::DeserializationError);
  }
}

TEST(OutboxPayloads, FileExtensionIsTheTextAfterTheLastDotOfTheFileName) {
  const struct {
    const char* path;
    // Empty where the file name has no dot: in "lot.v2/photo" the dot belongs to the folder.
    const char* extension;
  } cases[] = {
      {"L1/N1.A1.webp", "webp"},
      {"L1/N1.A1.page.2.jpeg", "jpeg"},
      {"lot.v2/photo", ""},
      {"N1.A1.pdf", "pdf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JobSiteNoteAttachmentUpload({QStringLiteral("A"), QString::fromLatin1(c.path)}).fileExtension(),
              QString::fromLatin1(c.extension))
        << c.path;
  }
}

}  // namespace
}  // namespace veltrix
