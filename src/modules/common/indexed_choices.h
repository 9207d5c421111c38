#pragma once
// Records offered by a search-and-choose field: the field shows their names
// and hands back the record chosen.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "widgets/search_choose_field.h"

namespace veltrix {

template <typename T>
class IndexedChoices {
 public:
  using Find = std::function<QCoro::Task<std::vector<T>>(QString)>;
  using Name = std::function<QString(const T&)>;

  // The field's search: the records found for a text, by name.
  SearchChooseField::Search search(Find find, Name name) const {
    return [found = found_, find = std::move(find), name = std::move(name)](QString text) {
      return run(found, find, name, std::move(text));
    };
  }
  // The field's choice handler: the chosen record, or nothing.
  SearchChooseField::Chosen chosen(std::function<void(std::optional<T>)> onChosen) const {
    return [found = found_, onChosen = std::move(onChosen)](std::optional<Suggestion> suggestion) {
      if (!suggestion) {
        onChosen(std::nullopt);
        return;
      }
      const auto index = suggestion->value.toULongLong();
      if (index < found->size()) onChosen((*found)[index]);
    };
  }

 private:
  // Parameters by value: the search outlives the call that started it.
  static QCoro::Task<std::vector<Suggestion>> run(std::shared_ptr<std::vector<T>> found, Find find, Name name,
                                                  QString text) {
    auto finding = find(std::move(text));
    *found = co_await std::move(finding);
    std::vector<Suggestion> suggestions;
    for (std::size_t i = 0; i < found->size(); ++i) {
      suggestions.push_back({name((*found)[i]), QVariant::fromValue<qulonglong>(i)});
    }
    co_return suggestions;
  }

  std::shared_ptr<std::vector<T>> found_ = std::make_shared<std::vector<T>>();
};

}  // namespace veltrix
