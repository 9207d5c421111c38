// An existing database file is opened as it is, so a schema whose text
// changed reaches users only through a new file generation. The history
// below is this check's memory: the schema each file name was made with.
// A name, once given, keeps its digest, so a changed schema under a name
// that users' files already bear fails, whatever else was edited.

#include "database/app_paths.h"
#include "database/schema.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace veltrix::db {
namespace {

// Every generation with the digest of its schema. Append a line for a new
// generation; never change a line.
const std::map<std::string, std::string> kSchemaHistory{
    {"veltrix-v011.db", "afc400359378ad2e64cd74c99e6e25a46f5162130e59c903ea711dc2a2d1bfa6"},
};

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
  const std::string howTo = "Give the database a new generation: in src/database/app_paths.cpp the file name \"" +
                            next + "\", with \"" + name + "\" added to the older files, and here the line {\"" + next +
                            "\", \"" + digest + "\"}. Users then start from a full sync.";
  const auto recorded = kSchemaHistory.find(name);
  // Compared as a flag: the iterators themselves would print as bytes.
  ASSERT_TRUE(recorded != kSchemaHistory.end())
      << "\"" << name << "\" has no recorded schema. A new generation adds its line here: {\"" << name << "\", \""
      << digest << "\"}.";
  EXPECT_EQ(digest, recorded->second)
      << "The schema changed under \"" << name
      << "\", a name that existing installations already bear: they keep their file and would never get the change. "
      << howTo;
}

TEST(SchemaGenerationTest, EveryRecordedNameIsAGenerationAndNoNameRepeats) {
  const auto& generation = currentDatabaseGeneration();
  EXPECT_FALSE(generation.olderFiles.contains(generation.fileName));
  QStringList names = generation.olderFiles;
  EXPECT_EQ(names.removeDuplicates(), 0);
  names << generation.fileName;
  for (const auto& [name, digest] : kSchemaHistory) {
    EXPECT_TRUE(names.contains(QString::fromStdString(name))) << name << " is recorded but no generation";
    EXPECT_EQ(digest.size(), 64u) << name;
  }
}

}  // namespace
}  // namespace veltrix::db
