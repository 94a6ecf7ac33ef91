#include "engine/record_loop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/file_messages.h"
#include "engine/record_line.h"
#include "globals/globals.h"
#include "platform/files/errors.h"
#include "platform/files/paths.h"
#include "platform/text/text.h"
#include "platform/window/equates.h"
#include "platform/window/window.h"

namespace engine {

namespace {

void show_progress(RunState& run) {
  window::Window* w = window::current();
  if (w == nullptr) return;
  run.Caption.assign(globals::MainCaption.view());
  run.Caption.append(" Record: ");
  run.Caption.append(text::int_text(run.ReadCount));
  run.Caption.append(" of ");
  run.Caption.append(text::int_text(TotalRecords));
  w->set_property(window::PROP_Text, run.Caption);
}

// The name of the run's output file, from the output location's directory
// and file part (or the input table's name): cut before its ".TPS", or, where
// it holds none, with the stamp and ".CSV" after the whole name, so the file
// replaced at the first write is always one named as a CSV (never the input
// table's namesake, such as a ".bashrc" beside it). The full name, which may
// be longer than OutputFileName holds.
std::string output_file_name() {
  if (!text::blank(OutputBaseName.view())) InputFileName = OutputBaseName.str() + ".TPS";
  std::string name(text::clip(OutputDir.view()));
  name += '\\';
  // A table picked from a file ("file\!table") is named after the file.
  std::string_view file_part = text::clip(InputFileName.view());
  file_part = file_part.substr(0, file_part.find("\\!"));
  name += file_part;
  const std::size_t p = text::instring(".TPS", text::upper(name));
  if (p > 0) name.resize(p - 1);
  name += text::clip(DateStamp.view());
  name += ".CSV";
  return name;
}

// The run writes no more to its output file: one message, and the loop
// reads no further.
void refuse_output(RunState& run, int code, const std::string& message) {
  files::set_error(code);
  window::message(message, text::int_text(code) + " OPEN()", window::Icon::Asterisk);
  run.RunResult = 3;
  run.OutputRefused = true;
  run.StopReading = true;
}

// A name that does not fit OutputFileName would be cut and the cut name used:
// another file, maybe one that exists. The run refuses it before any file is
// touched.
bool name_output_file(RunState& run) {
  const std::string name = run.OutputTooLong.empty() ? output_file_name() : run.OutputTooLong;
  if (!run.OutputTooLong.empty() || name.size() > OutputFileName.kMaxLength) {
    refuse_output(run, files::kInvalidFilename,
                  "The output file's path is longer than " + text::int_text(OutputFileName.kMaxLength) +
                      " characters: " + name);
    return false;
  }
  OutputFileName = name;
  return true;
}

// An input table whose name holds no ".TPS", exported into its own directory
// without an output file name, gets its own name as the output's: deleting
// and creating that file would destroy the table being read. Any other way of
// naming the same file (a link, another spelling of the path) ends the same,
// so the check asks the file system rather than compares names. The run is
// refused before the file is touched, with one message, and reads no further.
bool output_is_input(RunState& run) {
  if (!files::same_file(OutputFileName.view(), run.InputPath)) return false;
  refuse_output(run, files::kAccessDenied,
                "The output file would overwrite the input table " + std::string(text::clip(OutputFileName.view())));
  return true;
}

// A failed write of the output is reported once per run and marked in
// RunResult; the run reads on, and every later write tries again (once the
// run has a file of its own: a first write that could not create one ends
// the writes). The
// message names the file: one that could not be made, or one that holds only
// part of the export once a write into it failed.
void report_output_failure(RunState& run, std::string_view operation) {
  if (run.RunResult != 0) return;
  const std::string_view name = text::clip(OutputFileName.view());
  if (operation == "OPEN()") {
    ShowFileError(operation, window::Icon::Asterisk, name);
  } else {
    ShowFileError(operation, window::Icon::Asterisk, "Only part of the export was written to " + std::string(name));
  }
  run.RunResult = 3;
}

// Whether the file this write opened is still the run's own: the one its
// first write created, as long as the run's writes made it. Another program
// that replaced it (another run's first write into the same name) or wrote
// to it would otherwise get this run's lines mixed into its file.
bool still_ours(RunState& run) {
  const files::FileIdentity& now = DOSOUT.identity();
  if (!now.same_file(run.Output) || (!run.OutputLengthUnsure && now.length != run.Output.length)) return false;
  run.Output.length = now.length;
  run.OutputLengthUnsure = false;
  return true;
}

}  // namespace

void FlushOutput(RunState& run) {
  if (run.OutputRefused) return;
  // Relative output names start from the working directory. Nothing that runs
  // between two writes of a run changes the current directory, so making it
  // current at the run's first write holds for the later ones too.
  if (run.FlushCount == 0) {
    files::setpath(globals::GLO_WorkingDir.view());
    if (!name_output_file(run)) return;
    if (output_is_input(run)) return;
    // A file that is not there is no failure; anything that stays (a file
    // another program holds, a folder, a FIFO, a device) fails the CREATE too.
    DOSOUT.remove();
    // The CREATE's failure names the cause (a directory that may not be
    // written, a full disk); the OPEN that follows could only say that no
    // file is there. With no file of its own the run writes nowhere: a later
    // write could only reach a file that someone else made or holds.
    if (DOSOUT.create() != 0) {
      report_output_failure(run, "OPEN()");
      run.OutputRefused = true;
      return;
    }
    run.Output = DOSOUT.identity();
  }
  ++run.FlushCount;

  if (DOSOUT.open(files::DosFile::kWriteDenyAll) != 0) {
    report_output_failure(run, "OPEN()");
    return;
  }
  if (!still_ours(run)) {
    DOSOUT.close();
    refuse_output(run, files::kRecordChangedByAnotherStation,
                  "The output file " + std::string(text::clip(OutputFileName.view())) +
                      " was changed by another program; no more lines were written to it");
    return;
  }
  std::size_t remaining = text::clip(run.OutputText).size();
  std::size_t start = 0;
  char* line = DOSOUT.record();
  while (remaining > 0) {
    // The part of DOS_LINE behind a short last piece is never written, so it
    // is left as it is rather than blanked.
    const std::size_t piece = std::min(remaining, files::DosFile::kRecordSize);
    std::memcpy(line, run.OutputText.data() + start, piece);
    // A full disk or a lost share fails here: the CSV lacks lines, and the
    // user must hear of it rather than take the file for whole.
    if (DOSOUT.add(piece) != 0) {
      report_output_failure(run, "ADD()");
      run.OutputLengthUnsure = true;
      break;
    }
    run.Output.length += piece;
    remaining -= piece;
    start += piece;
  }
  if (DOSOUT.close() != 0) {
    report_output_failure(run, "CLOSE()");
    run.OutputLengthUnsure = true;
  }
}

void ExportRecords(RunState& run) {
  run.RecordSize = static_cast<LONG>(std::min(TESTANY.record_size(), TESTANY_RECORD_SIZE));
  globals::PreviewQueue.free();
  run.RecordCopy.assign(static_cast<std::size_t>(run.RecordSize), ' ');
  TotalRecords = TESTANY.records();
  run.OutputText.clear();
  run.RunResult = 0;
  run.ReadCount = 0;
  run.FetchedCount = 0;

  if (globals::StartAtPointer != 0) {
    TESTANY.set(globals::StartAtPointer);
  } else {
    TESTANY.set();
  }

  bool stop = false;
  bool close_requested = false;
  while (!stop && window::accept()) {
    // A close request ends the export like the end of the table, and is
    // handed on to the window's own loop once the run is over, so the window
    // closes as by any other close (and the query is saved).
    if (window::event() == window::EVENT_CloseWindow) {
      window::cycle();
      close_requested = true;
      break;
    }
    if (window::event() != window::EVENT_Timer) continue;
    for (int n = 0; n < run.RecordsPerTick && !stop; ++n) {
      ++run.ReadCount;
      if (globals::TopCount > 0 && run.ReadCount > globals::TopCount) {
        stop = true;
        break;
      }
      if (run.MemoCount > 0) TESTANY.nomemo();
      const int rc = globals::ReverseOrder ? TESTANY.previous() : TESTANY.next();
      if (rc != 0) {
        if (rc != files::kRecordNotAvailable) ShowReadError();
        stop = true;
        break;
      }
      if (run.ReadCount % 2 == 1) {
        if (!globals::AutoMode) show_progress(run);
        FlushOutput(run);
        run.OutputText.clear();
        if (run.StopReading) {
          stop = true;
          break;
        }
      }
      run.CurrentPointer = TESTANY.pointer();
      ++run.FetchedCount;
      ExportRecord(run);
      if (run.ReadFailed) {
        // A MEMO or BLOB of the record would not read: the record was not
        // read whole, which ends the run as a failed read does.
        --run.FetchedCount;
        ShowReadError();
        stop = true;
        break;
      }
      if (globals::TopCount < 0) stop = true;
    }
  }

  run.RecordCopy.clear();
  run.RecordCopy.shrink_to_fit();
  if (!globals::AutoMode) {
    --run.ReadCount;
    show_progress(run);
  }
  FlushOutput(run);
  if (close_requested) window::post(window::EVENT_CloseWindow);
}

}  // namespace engine
