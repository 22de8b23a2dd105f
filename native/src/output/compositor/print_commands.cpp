#include "output/compositor/print_commands.hpp"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <new>

#include "documents/file_io.hpp"
#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/image.hpp"
#include "intake/memory_reuse.hpp"
#include "documents/session_args.hpp"
#include "output/compositor/compose_spread.hpp"
#include "output/compositor/print_run.hpp"
#include "output/compositor/spread_encoding.hpp"
#include "output/export_folder_writer.hpp"
#include "output/export_names.hpp"
#include "output/lab_profile_command.hpp"
#include "shell/args.hpp"
#include "shell/services.hpp"

namespace albora {
namespace {

using output::PlanError;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The caller's shared pointer keeps the run alive even if another command empties or replaces the
// slot meanwhile.
std::shared_ptr<output::PrintRun> current_run(Services& services) {
  auto run = services.print_run.get();
  if (!run) throw CommandError{"no print run under way"};
  return run;
}

// The result refers into `object`, so it must not outlive it.
const Json& member(const Json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) throw CommandError{std::string("missing ") + name};
  return object[name];
}

// Both ends are allowed. The test is written as a negated "inside the range" so that a NaN, which
// fails every comparison, is refused too. Callers cast the result, which drops a fraction: a
// quality of 89.9 becomes 89.
double number_in(const Json& object, const char* name, double low, double high) {
  const Json& v = member(object, name);
  if (!v.is_number() || !(v.get<double>() >= low && v.get<double>() <= high)) {
    throw CommandError{std::string("invalid ") + name};
  }
  return v.get<double>();
}

bool readable_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A directory can be opened read-only as well, so opening alone does not prove that there is a
  // file to read.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

// The encoding of a run's files: sRGB, or the lab's profile converted into and embedded.
output::SpreadEncoding run_encoding(const output::PrintRun& run, output::SpreadFormat format, int quality,
                                    std::uint16_t dpi) {
  // Without a lab the profile stays empty and `lab` keeps its default. With one, `lab` points into
  // the run's own LabOutput, so the encoding must not outlive the run.
  output::SpreadEncoding encoding{.format = format, .quality = quality, .dpi = dpi, .profile = {}};  // sRGB
  if (const output::LabOutput* lab = run.lab()) {
    encoding.profile = lab->profile.bytes;
    encoding.lab = &lab->transform;
  }
  return encoding;
}

// A lab profile the user picked: read only from an absolute path to a regular `.icc`/`.icm`
// file, so that the page cannot steer this at any other file. Refusals carry the text to show.
std::shared_ptr<const output::LabOutput> open_lab_profile(const std::string& path) {
  if (!is_lab_profile_path(path)) throw CommandError{"invalid lab profile"};
  struct stat st {};
  // Checked ahead of the read so that a missing file gets its own message, telling the user to
  // choose it again.
  if (::stat(path.c_str(), &st) != 0) {
    throw CommandError{"The lab's colour profile was not found: " + path + ". Choose it again in the export dialog."};
  }
  if (!S_ISREG(st.st_mode)) throw CommandError{std::string(intake::kLabProfileUnreadable)};
  auto profile = intake::read_lab_profile_file(path);
  if (!profile.ok()) throw CommandError{profile.error()};
  // The transform is built while the profile is still in place; the return below moves both into
  // the shared object.
  auto transform = intake::LabTransform::create(profile.value());
  if (!transform.ok()) throw CommandError{transform.error()};
  return std::make_shared<const output::LabOutput>(
      output::LabOutput{std::move(profile.value()), std::move(transform.value())});
}

Json name_list(const std::vector<std::string>& names) {
  // Starts as an explicit array so that an empty list is sent as [] and not as null.
  Json out = Json::array();
  for (const auto& n : names) out.push_back(n);
  return out;
}

// Encodes and writes the composed spread where `output` says; answers the written file's name
// (null for a PDF page) and adds the stage times.
Json write_output(const Json& out, output::SpreadCanvas& canvas, output::PrintRun& run, Services& services,
                  output::StageTimes& times) {
  const auto dpi = static_cast<std::uint16_t>(number_in(out, "dpi", 1, 65535));
  const int quality = static_cast<int>(number_in(out, "quality", 1, 100));
  if (out.contains("pdfPage")) {
    if (!run.pdf()) throw CommandError{"the print run writes no PDF"};
    // The range check comes before the cast, which would be undefined for a negative or huge
    // number.
    const auto page = static_cast<std::uint32_t>(number_in(out, "pdfPage", 0, run.pdf()->pages()));
    output::PdfImagePage pdf_page;
    pdf_page.width = canvas.width();
    pdf_page.height = canvas.height();
    pdf_page.width_pts = number_in(out, "widthPts", 1, 1e6);
    pdf_page.height_pts = number_in(out, "heightPts", 1, 1e6);
    pdf_page.bleed_pts = out.contains("bleedPts") ? number_in(out, "bleedPts", 0, 1e4) : 0;
    auto start = Clock::now();
    auto encoding = run_encoding(run, output::SpreadFormat::Jpeg, quality, dpi);
    encoding.embed_profile = false;  // the PDF names it once for every page
    const auto jpeg = output::encode_spread(canvas, encoding);
    times.encode += ms_since(start);
    // The stream is given a pointer to this local buffer. That holds because add_page returns only
    // after the bytes are written, or throws.
    pdf_page.jpeg = &jpeg;
    start = Clock::now();
    // May block until every earlier page is written, so the write time includes waiting for other
    // spreads.
    run.pdf()->add_page(page, pdf_page);
    times.write += ms_since(start);
    return Json(nullptr);
  }
  const Json& file = member(out, "file");
  if (!file.is_string()) throw CommandError{"invalid file"};
  auto name = export_file_name(file.get<std::string>());
  if (!name) throw CommandError{"invalid file name"};
  // A format that is not a string becomes empty and is refused by the next check.
  const std::string format = member(out, "format").is_string() ? out["format"].get<std::string>() : "";
  if (format != "jpeg" && format != "png") throw CommandError{"invalid format"};
  // Only a literal false turns overwriting off; a missing or null value leaves it on.
  const bool overwrite = !(out.contains("overwrite") && out["overwrite"] == false);
  // Looked up before encoding, so that a run without a folder fails before that work is done.
  auto folder = services.export_dir.get();
  if (!folder) throw CommandError{"no export folder selected"};

  auto start = Clock::now();
  const auto bytes = output::encode_spread(
      canvas, run_encoding(run, format == "png" ? output::SpreadFormat::Png : output::SpreadFormat::Jpeg, quality, dpi));
  times.encode += ms_since(start);
  // A run cancelled while this spread was composed writes nothing more.
  if (run.cancelled()) return Json(nullptr);
  start = Clock::now();
  std::string written = write_into_folder(folder->path, *name, bytes, overwrite);
  times.write += ms_since(start);
  return Json(written);
}

Json times_json(const output::StageTimes& t) {
  return Json{{"read", t.read},     {"decode", t.decode}, {"resample", t.resample},
              {"draw", t.draw},     {"encode", t.encode}, {"write", t.write}};
}

}  // namespace

Reply originals_status(const Call& call, Services&) {
  Json unreadable = Json::array();
  for (const auto& path : arg_string_list(call, "paths")) {
    // An empty path is listed without being opened. The answer keeps the order of the request, and
    // an empty array means that every file could be opened.
    if (path.empty() || !readable_file(path)) unreadable.push_back(path);
  }
  return unreadable;
}

Reply begin_print_run(const Call& call, Services& services) {
  std::shared_ptr<const output::LabOutput> lab;
  // The profile is opened before the slot is touched: if it is refused, the previous run stays as
  // it was.
  if (auto path = arg_optional_string(call, "labProfile")) lab = open_lab_profile(*path);
  std::shared_ptr<output::PdfPageStream> pdf;
  if (session_arg(call)) {
    auto session = named_save_session(call, services);
    const auto pages = arg_u64(call, "pages");
    // The upper limit also keeps object numbers small: 100000 pages end at object 300003.
    if (pages == 0 || pages > 100000) throw CommandError{"invalid pages"};
    // The session is captured by value because the sink is called long after this function has
    // returned. Its first calls come from the stream's constructor, which writes the head, so a
    // failing disk can already fail this command.
    auto sink = [session](const std::uint8_t* data, std::size_t size) {
      if (auto error = write_all(session->fd.get(), data, size)) {
        session->failed = true;
        throw CommandError{*error};
      }
    };
    pdf = lab ? std::make_shared<output::PdfPageStream>(sink, static_cast<std::uint32_t>(pages), lab->profile.bytes,
                                                        lab->profile.description.empty() ? "Lab profile"
                                                                                         : lab->profile.description)
              : std::make_shared<output::PdfPageStream>(sink, static_cast<std::uint32_t>(pages));
  }
  // One run at a time: a run left behind by a page that went away ends here.
  if (auto previous = services.print_run.exchange(std::make_shared<output::PrintRun>(pdf, lab))) previous->cancel();
  return Json(nullptr);
}

Reply print_stand_in(const Call& call, Services& services) {
  const Bytes& body = require_body(call);
  const std::string* id = header(call, "x-photo-id");
  if (!id || id->empty()) throw CommandError{"missing photo id"};
  // The body belongs to the call, so the run gets its own shared copy that can outlast it.
  current_run(services)->add_stand_in(*id, std::make_shared<const Bytes>(body));
  return Json(nullptr);
}

Reply compose_spread_command(const Call& call, Services& services) {
  auto run = current_run(services);
  if (call.has_body()) throw CommandError{"expected JSON arguments"};
  const Json& args = *call.args;
  try {
    const output::PrintPlan plan = output::parse_print_plan(member(args, "plan"));
    // Fetched before composing, so that a request without an output fails early.
    const Json& out = member(args, "output");
    if (run->cancelled()) return Json{{"cancelled", true}};

    output::PhotoReader reader = output::disk_photo_reader();
    reader.stand_in = [run](const std::string& id) { return run->stand_in(id); };
    auto painter = services.cover_text_painter ? services.cover_text_painter() : nullptr;

    // The surface counts against the decode budget, so two spreads at once stay within it.
    intake::DecodeMemoryScope memory;
    // Widened to 64 bits before multiplying: 40000 × 40000 pixels at 4 bytes are 6.4 billion, more
    // than 32 bits hold.
    intake::hold_source_memory(static_cast<std::uint64_t>(plan.canvas_width()) * plan.canvas_height() * 4);
    output::SpreadCanvas canvas(plan.canvas_width(), plan.canvas_height());
    output::ComposeOutcome outcome = output::compose_spread(plan, canvas, reader, painter.get());
    Json reply{{"written", nullptr},
               {"fromPreviews", name_list(outcome.from_stand_ins)},
               {"missing", name_list(outcome.missing)},
               {"needs", name_list(outcome.needs)},
               {"cancelled", false}};
    if (outcome.needs.empty()) {
      if (run->cancelled()) {
        reply["cancelled"] = true;
      } else {
        // Encode and write times are added to the outcome's own, which is why the reply takes its
        // times only after this call.
        reply["written"] = write_output(out, canvas, *run, services, outcome.times);
        // Asked again because a cancel may arrive during encoding or writing. `written` can
        // therefore be null with `cancelled` true, or hold a name when the cancel came after the
        // file was written.
        reply["cancelled"] = run->cancelled();
      }
    }
    reply["times"] = times_json(outcome.times);
    // The spread's canvas and encoded bytes are freed as this returns: once the run has been
    // quiet for a moment, that memory goes back to the system.
    note_memory_churn();
    return reply;
  } catch (const PlanError& e) {
    throw CommandError{e.what()};
  } catch (const output::PdfStreamError& e) {
    throw CommandError{e.what()};
  } catch (const intake::DecodeError& e) {
    throw CommandError{e.what()};
  } catch (const std::bad_alloc&) {
    throw CommandError{"Out of memory while composing the spread"};
  }
}

Reply end_print_run(const Call& call, Services& services) {
  // Leaving out `complete` counts as giving up, so the run is cancelled and its PDF is not
  // finished.
  const bool complete = arg_bool_or(call, "complete", false);
  // Emptying the slot first means that a second call finds nothing and answers null, and that a
  // spread requested from now on is refused.
  auto run = services.print_run.exchange(nullptr);
  if (!run) return Json(nullptr);
  if (!complete) {
    run->cancel();
    return Json(nullptr);
  }
  if (run->pdf()) {
    try {
      // Fails unless every page has been added, so the caller must wait for its compose_spread
      // calls to return before ending a run as complete.
      run->pdf()->finish();
    } catch (const output::PdfStreamError& e) {
      throw CommandError{e.what()};
    }
  }
  return Json(nullptr);
}

void register_print_commands(CommandTable& table) {
  table.add("originals_status", Mode::Task, originals_status);
  table.add("begin_print_run", Mode::Inline, begin_print_run);
  table.add("print_stand_in", Mode::Inline, print_stand_in);
  // A call can wait inside add_page for a page that another compose_spread call has to write, so
  // PDF pages must either overlap or be sent in page order.
  table.add("compose_spread", Mode::Task, compose_spread_command);
  table.add("end_print_run", Mode::Task, end_print_run);
}

}  // namespace albora
