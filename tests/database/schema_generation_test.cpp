// An existing database file is opened as it is, so a schema whose text
// changed reaches users only through a new file generation. The history
// below is this check's memory: the schema each file name was made with.
// A name, once given, keeps its digest, so a changed schema under a name
// that users' files already bear fails, whatever else was edited.

#include "database/app_paths.h"
#include "database/schema.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltrix::db {
namespace {

struct RecordedGeneration {
  const char* fileName;
  const char* schema;  // the digest of its schema
  const char* chain;   // chainOf(the line before's chain, fileName, schema)
};

// Every generation, oldest first. Append the line this test prints for a new
// generation; never change one. Each line's chain is the digest of the chain
// before it, its name and its schema's digest, so a digest pasted over a
// recorded line no longer matches that line's chain, a line taken out or
// moved breaks the chain of the line after it, and this test prints a chain
// only for a name not yet recorded: a line edited in place fails, unless
// someone works out its chain by hand, or takes the last line out to have
// it printed anew, on purpose.
const RecordedGeneration kSchemaHistory[] = {
    {"veltrix-v011.db", "afc400359378ad2e64cd74c99e6e25a46f5162130e59c903ea711dc2a2d1bfa6",
     "551d3cee3aecbdbd146517c47238b65f94314c4e6103f44d1a5aac42573120b9"},
};

std::string chainOf(const std::string& before, const std::string& fileName, const std::string& schema) {
  const std::string text = before + "\n" + fileName + "\n" + schema;
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

const RecordedGeneration* recorded(const std::string& fileName) {
  for (const auto& line : kSchemaHistory) {
    if (line.fileName == fileName) return &line;
  }
  return nullptr;
}

// "veltrix-v011.db" -> "veltrix-v012.db".
std::string nextFileName(const QString& current) {
  const auto match = QRegularExpression(QStringLiteral(R"(^(.*v)(\d+)(\.db)$)")).match(current);
  if (!match.hasMatch()) return "a new file name";
  const int number = match.captured(2).toInt() + 1;
  return (match.captured(1) + QStringLiteral("%1").arg(number, match.captured(2).size(), 10, QLatin1Char('0')) +
          match.captured(3))
      .toStdString();
}

TEST(SchemaGenerationTest, TheSchemaIsTheOneItsDatabaseFileWasNamedFor) {
  const auto& generation = currentDatabaseGeneration();
  const std::string name = generation.fileName.toStdString();
  const std::string digest = schemaDigest().toStdString();
  const std::string next = nextFileName(generation.fileName);
  const std::string head = std::end(kSchemaHistory)[-1].chain;
  const std::string howTo =
      "Give the database a new generation: in src/database/app_paths.cpp the file name \"" + next + "\", with \"" +
      name + "\" added to the older files, and here, after the last line, " + "the line {\"" + next + "\", \"" +
      digest + "\", \"" + chainOf(head, next, digest) + "\"}. Users then start from a full sync.";
  const RecordedGeneration* line = recorded(name);
  ASSERT_NE(line, nullptr) << "\"" << name
                           << "\" has no recorded schema. A new generation adds its line after the last: {\"" << name
                           << "\", \"" << digest << "\", \"" << chainOf(head, name, digest) << "\"}.";
  EXPECT_EQ(digest, line->schema)
      << "The schema changed under \"" << name
      << "\", a name that existing installations already bear: they keep their file and would never get the change. "
      << howTo;
}

// The chain's values are compared as flags: the right chain of a recorded
// line is never printed, so the only way to a passing history is appending.
TEST(SchemaGenerationTest, TheHistoryIsOnlyAppendedTo) {
  std::string before;
  for (const auto& line : kSchemaHistory) {
    const bool chained = line.chain == chainOf(before, line.fileName, line.schema);
    EXPECT_TRUE(chained) << "The history line of \"" << line.fileName
                         << "\" is not the line that was recorded, or a line before it was changed, moved or taken "
                            "out. A recorded line never changes: restore the history as it was committed. A changed "
                            "schema takes a new generation, whose line this test prints.";
    if (!chained) return;
    before = line.chain;
  }
  EXPECT_EQ(std::end(kSchemaHistory)[-1].fileName, currentDatabaseGeneration().fileName.toStdString())
      << "the last line of the history is the current generation";
}

TEST(SchemaGenerationTest, EveryRecordedNameIsAGenerationAndNoNameRepeats) {
  const auto& generation = currentDatabaseGeneration();
  EXPECT_FALSE(generation.olderFiles.contains(generation.fileName));
  QStringList names = generation.olderFiles;
  EXPECT_EQ(names.removeDuplicates(), 0);
  names << generation.fileName;
  std::set<std::string> recordedNames;
  for (const auto& line : kSchemaHistory) {
    EXPECT_TRUE(names.contains(QString::fromUtf8(line.fileName))) << line.fileName << " is recorded but no generation";
    EXPECT_TRUE(recordedNames.insert(line.fileName).second) << line.fileName << " is recorded twice";
    EXPECT_EQ(std::string(line.schema).size(), 64u) << line.fileName;
  }
}

}  // namespace
}  // namespace veltrix::db
