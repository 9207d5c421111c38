// Reading and writing a large initial sync answer in the object form, against
// nlohmann's bare SAX parse of the same text. Run by hand:
//   build/bench/model/bench_model
// The summary at the end gives the read/bare ratio and the peak memory of a
// separate process that reads the answer (and then writes it back).

#include "process_memory.h"
#include "smoke_mode.h"

#include "model/serializers.h"
#include "model/sync_response.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

using namespace veltrix;

namespace {

// The summary prints these three counts. kJobSites must stay above zero, because makeAnswer draws
// a lot for each task and note with number(kJobSites), which is a remainder by that count.
const int kJobSites = bench::scaled(50'000);
const int kTasks = bench::scaled(200'000);
const int kNotes = bench::scaled(100'000);
// Rounds of the summary, the best of them shown.
const int kRounds = bench::runs(3);

// ---------------------------------------------------------------------------
// Realistic content.

class Content {
 public:
  // The alphabet holds 26 + 26 + 10 + 2 = 64 characters, so the remainder by 64 reaches each of
  // them and never the terminating zero. Changing the alphabet means changing the 64 too.
  QString externalId() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString id(21, QLatin1Char('0'));
    for (auto& c : id) c = QLatin1Char(kAlphabet[rng_() % 64]);
    return id;
  }
  Timestamp time() {
    // Spring 2024, with microseconds as the service writes them.
    return Timestamp::fromMicrosecondsSinceEpoch(1'709'251'200'000'000 + std::int64_t(rng_() % 7'776'000'000'000));
  }
  // The draw lies in 0 to 99, so chance(30) is true for 0 to 29. It takes one number from the
  // generator whatever the answer.
  bool chance(int percent) { return int(rng_() % 100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    // The list must not be empty, since the remainder by its size would divide by zero. The
    // reference points into the list, which has to outlive its use.
    return items[rng_() % items.size()];
  }
  // Gives 0 to below - 1, so number(80) + 1 is a lot from 1 to 80. `below` must be positive.
  int number(int below) { return int(rng_() % unsigned(below)); }
  template <class E>
  E status() {
    // Leaves out the value at index 0: with four values the remainder by 3 gives 0 to 2, and
    // adding 1 picks index 1 to 3. The enum therefore needs at least two values.
    const auto& values = wire::enumValues<E>();
    return values[1 + rng_() % (values.size() - 1)];
  }

 private:
  // The fixed seed makes equal counts give equal content from run to run, so figures can be
  // compared. Every draw comes from this one sequence: adding, removing or reordering a draw in
  // the make functions changes all content generated after it.
  std::mt19937 rng_{20240501};
};

const std::vector<QString> kStreets = {QStringLiteral("Meadow Lark Dr"), QStringLiteral("Bluebonnet Ln"),
                                       QStringLiteral("Pecan Hollow Ct"), QStringLiteral("Cedar Ridge Blvd"),
                                       QStringLiteral("Old Mill Rd")};
const std::vector<QString> kCities = {QStringLiteral("Austin"), QStringLiteral("Round Rock"),
                                      QStringLiteral("Georgetown"), QStringLiteral("Leander"), QStringLiteral("Kyle")};
// Some of the names hold letters outside ASCII, so the text has multi-byte characters to read and
// write.
const std::vector<QString> kBuyers = {QStringLiteral("Jordan Smith"), QStringLiteral("María Hernández"),
                                      QStringLiteral("Wei Chen"), QStringLiteral("Priya Patel"),
                                      QStringLiteral("Sam O'Neil")};
const std::vector<QString> kTaskNames = {
    QStringLiteral("Order trusses"),      QStringLiteral("Schedule drywall delivery"),
    QStringLiteral("Order cabinets"),     QStringLiteral("Measure countertops"),
    QStringLiteral("Order LVP flooring"), QStringLiteral("Confirm tile selections")};
// The texts differ in length, and one holds a double quote, which JSON has to escape, so the
// string handling has more to do than copy plain runs.
const std::vector<QString> kNoteTexts = {
    QStringLiteral("Framing inspection passed, trusses set on the east side. Waiting on the second floor deck."),
    QStringLiteral(
        "Homeowner asked to move the kitchen island outlet 6\" to the left; confirmed with the electrician."),
    QStringLiteral("Cabinets delivered, two upper boxes damaged — replacement ordered, ETA next Tuesday."),
    QStringLiteral("Tile layout approved."),
    QStringLiteral("LVP acclimating in garage since Monday. Install scheduled after paint touch-up; see photos.")};

// Lot and block are drawn once, up front, because the identifier and the separate fields must
// agree. The chained setters draw from left to right. Fields behind chance() stay unset in the
// other lots, so the lots don't all carry the same fields.
JobSite makeJobSite(Content& c, std::int64_t id) {
  JobSiteBuilder b;
  const int lot = c.number(80) + 1;
  const int block = c.number(9) + 1;
  b.jobSiteId(id).jobSiteIdExternal(c.externalId()).communityId(100 + c.number(300)).accountId(10 + c.number(60));
  if (c.chance(30)) b.communityAliasId(1000 + c.number(500));
  b.identifier(QStringLiteral("Lot %1 Blk %2").arg(lot).arg(block)).identifierMethod(IdentifierMethod::lotBlock);
  // The lot field is padded to three digits while the identifier is not: lot 7 gives "007" here
  // and "Lot 7" there. Id 5000 gives job number "J-105000".
  b.jobNumber(QStringLiteral("J-%1").arg(100000 + id)).lot(QStringLiteral("%1").arg(lot, 3, 10, QLatin1Char('0')));
  b.block(QString::number(block));
  b.jobAddress(QStringLiteral("%1 %2").arg(100 + c.number(9800)).arg(c.pick(kStreets))).jobCity(c.pick(kCities));
  // Two padded digits follow the prefix: a draw of 5 gives "78705", and the highest is "78789".
  b.jobState(QStringLiteral("TX")).jobZip(QStringLiteral("787%1").arg(c.number(90), 2, 10, QLatin1Char('0')));
  if (c.chance(60)) b.buyerName(c.pick(kBuyers));
  b.sourceType(c.chance(20) ? JobSiteSource::crawler : JobSiteSource::manual);
  b.foundationStatus(c.status<FoundationStatus>()).foundationUpdatedAt(c.time());
  b.framingStatus(c.status<FramingStatus>()).framingUpdatedAt(c.time());
  b.preinspectionStatus(c.status<PreinspectionStatus>()).preinspectionUpdatedAt(c.time());
  b.mechanicalStatus(c.status<MechanicalStatus>()).mechanicalUpdatedAt(c.time());
  b.drywallStatus(c.status<DrywallStatus>());
  if (c.chance(70)) b.drywallUpdatedAt(c.time());
  b.hvacStatus(c.chance(50));
  if (c.chance(50)) b.hvacUpdatedAt(c.time());
  b.cabinetStatus(c.status<ProductStatus>()).cabinetUpdatedAt(c.time());
  b.tileStatus(c.status<ProductStatus>()).tileUpdatedAt(c.time());
  b.countertopStatus(c.status<ProductStatus>());
  b.backsplashStatus(c.status<ProductStatus>());
  b.lvtLvpStatus(c.status<ProductStatus>()).lvtLvpUpdatedAt(c.time());
  b.sheetVinylStatus(c.status<ProductStatus>());
  b.woodStatus(c.status<ProductStatus>());
  b.carpetStatus(c.status<ProductStatus>()).carpetUpdatedAt(c.time());
  if (c.chance(40)) b.orderEntryCompletedAt(c.time());
  if (c.chance(70)) b.lastVisitAt(c.time());
  if (c.chance(10)) b.jobSiteCompletedAt(c.time());
  b.createdAt(c.time()).createdBy(c.number(200)).updatedAt(c.time()).updatedBy(c.number(200));
  b.maxStatusUpdatedAt(c.time());
  return b.build();
}

// The numeric and the external lot id both come from the same site, so the two references always
// name one lot.
JobSiteTask makeTask(Content& c, std::int64_t id, const JobSite& site) {
  JobSiteTaskBuilder b;
  b.jobSiteTaskId(id).divisionId(1 + c.number(4)).jobSiteId(site.jobSiteId()).stageType(c.status<StageType>());
  b.taskName(c.pick(kTaskNames));
  // The completion time and the user are set together or not at all.
  if (c.chance(40)) b.taskCompletedAt(c.time()).taskCompletedBy(c.number(200));
  b.createdAt(c.time()).createdBy(c.number(200)).updatedAt(c.time()).updatedBy(c.number(200));
  b.jobSiteIdExternal(site.jobSiteIdExternal());
  return b.build();
}

JobSiteNote makeNote(Content& c, std::int64_t id, const JobSite& site) {
  JobSiteNoteBuilder b;
  b.jobSiteNoteId(id).jobSiteNoteIdExternal(c.externalId()).jobSiteId(site.jobSiteId()).noteType(NoteType::text);
  b.isEmailNote(c.chance(15)).category(c.status<NoteCategory>()).content(c.pick(kNoteTexts));
  b.createdAt(c.time()).createdBy(c.number(200)).updatedAt(c.time()).updatedBy(c.number(200));
  b.jobSiteIdExternal(site.jobSiteIdExternal()).isEdited(c.chance(10));
  return b.build();
}

// The lots come first, since tasks and notes pick theirs from the finished list by index. Each
// kind numbers its ids from its own start; with 50,000 lots, 100,000 notes and 200,000 tasks the
// ranges end at 54,999, 499,999 and 1,099,999 and do not overlap.
SyncResponse makeAnswer() {
  Content c;
  SyncResultsBuilder batch;
  batch.syncType("initial").serverTime(c.time());
  auto& sites = batch.jobSites();
  for (int i = 0; i < kJobSites; ++i) sites.add(makeJobSite(c, 5000 + i));
  const std::vector<JobSite>& all = sites.items();
  auto& tasks = batch.jobSiteTasks();
  for (int i = 0; i < kTasks; ++i) tasks.add(makeTask(c, 900000 + i, all[std::size_t(c.number(kJobSites))]));
  auto& notes = batch.jobSiteNotes();
  for (int i = 0; i < kNotes; ++i) notes.add(makeNote(c, 400000 + i, all[std::size_t(c.number(kJobSites))]));
  for (int i = 0; i < 50; ++i) batch.syncKeys().add(77000 + i);
  SyncResponseBuilder answer;
  answer.results().add(batch.build());
  return answer.build();
}

struct Data {
  SyncResponse answer;
  std::string text;
};

// The first call generates the answer and its text; later calls return the same constant object,
// so reading and writing work on matching content.
const Data& data() {
  static const Data d = [] {
    Data made{makeAnswer(), {}};
    made.text = standardSerializers().toText(made.answer);
    return made;
  }();
  return d;
}

// ---------------------------------------------------------------------------
// Measurements.

struct NullHandler {
  // Returning true tells the parser to go on. The parser still splits the text, converts numbers
  // and decodes strings; only the results are dropped, which makes this the floor that read() is
  // compared with.
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(std::int64_t) { return true; }
  bool number_unsigned(std::uint64_t) { return true; }
  bool number_float(double, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  template <class B>
  bool binary(B&) {
    return true;
  }
  bool start_object(std::size_t) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool key(std::string&) { return true; }
  // Reached on malformed text; returning false makes sax_parse report failure.
  template <class E>
  bool parse_error(std::size_t, const std::string&, const E&) {
    return false;
  }
};

// CPU time of this thread: the machine may be busy with other work.
double cpuSeconds() {
  // Work handed to another thread would not be counted, and only differences between two calls on
  // the same thread mean anything.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs `body` once; its result is freed outside the measured part.
template <class F>
double measure(F&& body) {
  // The body must return what it made: `result` keeps that alive past the second clock reading,
  // and DoNotOptimize keeps the compiler from dropping the work as unused.
  const double start = cpuSeconds();
  auto result = body();
  const double seconds = cpuSeconds() - start;
  benchmark::DoNotOptimize(result);
  return seconds;
}

bool bareParse() {
  NullHandler handler;
  return nlohmann::json::sax_parse(data().text, &handler);
}
SyncResponse read() { return standardSerializers().fromText<SyncResponse>(data().text); }
std::string write() { return standardSerializers().toText(data().answer); }

// The bytes counted are the text's size for all three benchmarks, also for writing, so their rates
// compare directly.
template <class F>
void run(benchmark::State& state, F&& body) {
  for (auto _ : state) state.SetIterationTime(measure(body));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data().text.size()));
}

void BM_BareSaxParse(benchmark::State& state) { run(state, bareParse); }
void BM_ReadSyncResponse(benchmark::State& state) { run(state, read); }
void BM_WriteSyncResponse(benchmark::State& state) { run(state, write); }

// UseManualTime makes the library report the seconds given to SetIterationTime; without it the
// thread CPU time from measure() would be ignored.
BENCHMARK(BM_BareSaxParse)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime()->Apply(bench::briefWhenSmoke);
BENCHMARK(BM_ReadSyncResponse)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime()
    ->Apply(bench::briefWhenSmoke);
BENCHMARK(BM_WriteSyncResponse)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime()
    ->Apply(bench::briefWhenSmoke);

// VmHWM is Linux's high-water mark of resident memory. It does not fall when memory is freed, so a
// later reading is never lower than an earlier one.
long peakKilobytes() { return bench::procStatusKilobytes("VmHWM"); }

// In a fresh process: read the text, parse it, write it back; print the peaks.
int measurePeak(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(std::filesystem::file_size(path), '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // Taken with the text already loaded, so all three peaks include it.
  const long base = peakKilobytes();
  SyncResponse answer = standardSerializers().fromText<SyncResponse>(text);
  const long afterRead = peakKilobytes();
  // The text and the answer are both still alive here, so the last peak covers them and the
  // written copy together.
  std::string back = standardSerializers().toText(answer);
  const long afterWrite = peakKilobytes();
  // printSummary reads these five numbers with the same format, so the order and types must change
  // in both places, and nothing else may go to standard output before them.
  std::printf("%ld %ld %ld %zu %d\n", base, afterRead, afterWrite, text.size(), int(back == text));
  return 0;
}

void printSummary(const char* self) {
  // Fetching the text here builds the data before the rounds below are timed, even when no
  // benchmark has run.
  const std::string& text = data().text;
  const double mb = double(text.size()) / 1e6;
  // Alternating runs, the best of each, so that both see the same machine.
  double bare = 1e9, reading = 1e9, writing = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    bare = std::min(bare, measure(bareParse));
    reading = std::min(reading, measure(read));
    writing = std::min(writing, measure(write));
  }
  std::printf("\nText: %.1f MB (%d lots, %d tasks, %d notes), best of %d alternating runs, thread CPU time\n", mb,
              kJobSites, kTasks, kNotes, kRounds);
  std::printf("Bare SAX parse: %7.1f MB/s\n", mb / bare);
  std::printf("Read:           %7.1f MB/s\n", mb / reading);
  std::printf("Write:          %7.1f MB/s\n", mb / writing);
  // Both times are for the same text, so their quotient is the ratio of the speeds: 0.2 s bare and
  // 0.4 s reading give 0.50, just within the aim.
  std::printf("Read / bare parse: %.2f (aim: at least 0.50)\n", bare / reading);

  // A folder of its own: runs side by side (the smoke runs under ctest) never share the file.
  const QTemporaryDir dir;
  if (!dir.isValid()) {
    std::printf("Peak memory: not measured, no temporary folder\n");
    return;
  }
  const std::filesystem::path path = dir.filePath(QStringLiteral("bench_model.json")).toStdString();
  {
    // The inner block closes the stream, so the whole text is in the file before the child opens
    // it.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  const std::string command = std::string(self) + " --peak " + path.string();
  if (FILE* child = popen(command.c_str(), "r")) {
    long base = 0, afterRead = 0, afterWrite = 0;
    std::size_t size = 0;
    int same = 0;
    // A child that fails early prints fewer than five numbers, and the memory lines are then left
    // out.
    if (std::fscanf(child, "%ld %ld %ld %zu %d", &base, &afterRead, &afterWrite, &size, &same) == 5) {
      // Converts bytes to the kilobytes of the peaks: a text of 102,400,000 bytes is 100,000 KB,
      // so a peak of 300,000 KB prints as 3.00x.
      const double textKb = double(size) / 1024.0;
      std::printf("Peak memory reading (text included): %.0f MB = %.2fx the text (aim: at most 3x)\n",
                  double(afterRead) / 1024.0, double(afterRead) / textKb);
      std::printf("Peak memory reading and writing back: %.0f MB = %.2fx the text; written text %s the read one\n",
                  double(afterWrite) / 1024.0, double(afterWrite) / textKb, same ? "equals" : "DIFFERS FROM");
    }
    // Waits for the child to end, so the temporary folder is removed only after the child is done
    // with the file.
    pclose(child);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Handled before anything else so that the child neither generates the data nor runs benchmarks;
  // either would raise the peak it is there to measure.
  if (argc == 3 && std::string(argv[1]) == "--peak") return measurePeak(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--save") {
    // The generated answer, for profiling the --peak run on its own.
    std::ofstream(argv[2], std::ios::binary) << data().text;
    return 0;
  }
  // Takes the library's own flags out of the arguments; whatever is left is reported on the next
  // line and ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // The link is resolved here because the command runs through a shell, where /proc/self/exe would
  // name the shell. The resolved path starts this same binary whatever the current folder.
  printSummary(std::filesystem::read_symlink("/proc/self/exe").c_str());
  benchmark::Shutdown();
  return 0;
}
