#pragma once
// How a failed expectation prints a model record (a lot update, a lot, an
// answer of the service): as its text form, member by member, instead of
// gtest's dump of the handle's bytes. Found by argument-dependent lookup for
// every record of the model, and in every test through the precompiled test
// header; a list or an optional of records prints its records the same way.

#include <concepts>
#include <ostream>
#include <string>

namespace veltrix {

// A record of the model: built through its builder, with a text form.
template <class Record>
concept PrintableRecord = requires(const Record& record) {
  typename Record::Builder;
  Record::typeDesc();
  { record.toString().toStdString() } -> std::convertible_to<std::string>;
};

template <PrintableRecord Record>
void PrintTo(const Record& record, std::ostream* out) {
  *out << record.toString().toStdString();
}

}  // namespace veltrix
