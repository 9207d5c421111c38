// An existing database file is opened as it is, so a schema whose text
// changed reaches users only through a new file generation. This fails when
// the schema changes and the generation does not.

#include "database/app_paths.h"
#include "database/schema.h"

#include <gtest/gtest.h>

namespace veltrix::db {
namespace {

TEST(SchemaGenerationTest, TheSchemaIsTheOneItsDatabaseFileWasNamedFor) {
  const auto& generation = currentDatabaseGeneration();
  EXPECT_EQ(schemaDigest().toStdString(), generation.schemaDigest.toStdString())
      << "The schema changed, but existing installations keep their file and would never get it. Give the "
         "database a new generation in src/database/app_paths.cpp: a new file name after \""
      << generation.fileName.toStdString() << "\", that name added to the older files, and the schema digest \""
      << schemaDigest().toStdString() << "\". Users then start from a full sync.";
}

TEST(SchemaGenerationTest, OlderFilesNeverNameTheCurrentOne) {
  const auto& generation = currentDatabaseGeneration();
  EXPECT_FALSE(generation.olderFiles.contains(generation.fileName));
  QStringList names = generation.olderFiles;
  EXPECT_EQ(names.removeDuplicates(), 0);
}

}  // namespace
}  // namespace veltrix::db
