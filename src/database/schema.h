#pragma once
// The schema: every table, view, index, creation statement and trigger in
// the order a new file creates them, and the rules by which a write on one
// table also counts for another.

#include "database/table.h"
#include "database/table_update.h"

#include <QStringList>

#include <vector>

namespace veltrix::db {

class DbContext;

enum class EntityKind { Table, View, Index, Statement, Trigger };

struct SchemaEntity {
  EntityKind kind;
  QString name;                      // SQL name; empty for the creation statement
  const TableInfo* table = nullptr;  // tables only
  QString sql;                       // views, indices, the statement, the trigger
  QStringList readTables;            // views: the tables they read
};

// The 38 entities in creation order.
std::vector<SchemaEntity> allSchemaEntities();
// The 22 tables, in the same order.
std::vector<const TableInfo*> allTables();
// The tables a view stands for, or the name itself for a table.
QStringList tablesBehind(const QString& name);
std::vector<PropagationRule> writePropagationRules();

// Indices beyond the shared schema, created with a new file only (a file
// that already exists is never changed at opening): partial ones over the
// pending and the given-up outbox items (the outbox keeps every sent item,
// and neither the claim nor the sync's and the pages' lookups of unsent
// changes may slow down as that history grows) and one over the tasks' lot key
// (cascaded lot deletes). Other clients read such a file unchanged, and the
// claim's order does not depend on them.
QStringList addedIndexStatements();

constexpr int kSchemaVersion = 1;

// The shared schema's statements: the entities, in creation order.
QStringList sharedSchemaStatements();
// Every statement a new file runs, in order: the shared schema, then the
// added indices.
QStringList schemaStatements();
// The SHA-256 of the shared schema's statements, in hex: what a database file
// generation was made with (DatabaseGeneration in app_paths.h; each name's
// digest is kept by tests/database/schema_generation_test.cpp). The added
// indices hold no data and are left out: a new one reaches new files only.
QByteArray schemaDigest();

// The opening steps of every connection: creates the schema in a new file
// (stored version 0) and sets the version, accepts version 1, refuses any
// other; adds the outbox indices; then switches foreign keys on.
void openAppDatabase(DbContext& context);

}  // namespace veltrix::db
