#pragma once
// Qt's model tester on the models under test: every signal and answer of a
// model is checked while the test runs, and a fault ends the test binary with
// the tester's message (rows inserted without their signals, a reset that
// leaves stale indexes, a parent that does not match its child).

class QAbstractItemModel;
class QWidget;

namespace veltrix::test {

// Attaches the tester for the model's lifetime, and to the source of a proxy
// model; a second call adds none.
void checkModel(QAbstractItemModel* model);
// The same for the model of each item view below `root`, now and whenever
// one is shown there later, for as long as `root` lives; the list, table
// and tree widgets' own models (Qt's) are left out.
void checkModelsBelow(QWidget* root);

}  // namespace veltrix::test
