// Menu-dialogue history of the protocol-software screen: the options
// chosen, the answers given, the board's confirmations, the records that
// came and the values typed into structure forms are written to a text file
// (one action line per step, comment lines before it) and executed again,
// straight through or step by step. "VEXILsw.hst" in the current directory
// is executed when the software is started with "470sw".
//
// Action lines: "M  menu option-character", "R  answer", "C", "W  id",
// "N  frame", "S  id item value"; lines starting with "#" are comments.
// Each line is checked before it acts; a line that does not fit (or a board
// that goes another way) ends the execution with a message.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "lib/wstruct.h"

namespace protosw {

constexpr int kVhCommentChars = 100;

// The menu-dialogue history's state, one record (reset_vhistory_state).
struct VhistoryState {
  std::int16_t vhistory_recording = 0;
  std::int16_t vhistory_playing = 0;
  std::int16_t vhistory_slow = 0;  // step by step
  char vhistory_file_name[30] = {};
  std::FILE* vhistory_file = nullptr;
  // The two comment lines read last before the action line (step by step).
  char comments[2][kVhCommentChars + 1] = {};
  int num_comments = 0;
  int line_count = 0;
  const char* vh_error = nullptr;  // why the execution ends; null: it goes on
};
extern VhistoryState vhistory_state;
inline std::int16_t& vhistory_recording = vhistory_state.vhistory_recording;
inline std::int16_t& vhistory_playing = vhistory_state.vhistory_playing;
inline std::int16_t& vhistory_slow = vhistory_state.vhistory_slow;
inline char (&vhistory_file_name)[30] = vhistory_state.vhistory_file_name;
inline std::FILE*& vhistory_file = vhistory_state.vhistory_file;

// One line of a history file as read: its action letter (upper case; '#' a
// comment, 0 a blank line), its numbers and its text, or the error that
// keeps it from being executed.
struct HistoryAction {
  char letter = 0;
  int a = 0, b = 0;   // M: menu, item index; N: frame; S: id, item; W: id
  std::string text;   // R: the answer with its "\r"; S: the value
  const char* error = nullptr;
};
HistoryAction parse_history_line(std::string_view line);

// The option character of item index i of a menu, and back (negative
// indices: the exit request is "(").
char option_char(int index);
int option_index(char c);

int vhistory_start_record(std::int16_t);
int vhistory_end_record(std::int16_t);
int vhistory_play(std::int16_t entry);  // entry 3: step by step
// "VEXILsw.hst" executed when the software is started with "470sw".
void vhistory_auto_play();
// The execution of a history file, from the poll step of the screen.
void vhistory_play_do();
// One line executed; 0 go on, 1 the execution ends (reported).
int vhistory_play_line(const char* line);

// Recording (each a no-op unless a history is being recorded).
void vhistory_record(const char* text);
void vhistory_record_option(int menu_id, int option);
void vhistory_record_reply(const char* question, const char* answer);
void vhistory_record_confirm();
void vhistory_record_struct_receive(int id);
void vhistory_record_number(const char* question, int n);
void vhistory_record_structure(const win::STRUCT_DESC* dsc, int item);
// Recording and execution end (the software started, the board was reset).
void vhistory_stop();
// The history at program start (tests, a second start): stopped, and its
// record afresh.
void reset_vhistory_state();

}  // namespace protosw
