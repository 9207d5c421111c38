#pragma once
// File choosers that answer in place of the user, registered in the locator
// by a test (`locator().add<SaveFileChooser>(chooser)`): each question is
// recorded, and answered at once with `files`, or held, when `hold` is
// set, until the test answers it, perhaps after its page is gone.

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "widgets/save_file_chooser.h"

namespace veltrix::test {

template <class Chooser, class Request>
class ScriptedChooser final : public Chooser {
 public:
  struct Question {
    QPointer<QWidget> owner;
    Request request;
    FileAnswer answer;
  };

  // The answer every question gets at once; none: cancelled.
  QStringList files;
  bool hold = false;
  QList<Request> asked;
  std::vector<Question> held;

 protected:
  void ask(QWidget* owner, const Request& request, FileAnswer answer) override {
    asked.append(request);
    if (hold) {
      held.push_back({owner, request, std::move(answer)});
    } else {
      answer(files);
    }
  }
};

using ScriptedSaveChooser = ScriptedChooser<SaveFileChooser, SaveFileRequest>;
using ScriptedOpenChooser = ScriptedChooser<OpenFileChooser, OpenFileRequest>;

}  // namespace veltrix::test
