// The walker of the crash page: every frame line goes into the page (and its copy on
// standard error); the other reports are dropped.
#pragma once

#include "crashreport/CallStackWalker.h"

namespace crashreport {

class CCallStackFileWriter : public CCallStackWalker {
 public:
  // pageFd: the open page; echoFd: where the plain copy goes (-1 for none).
  CCallStackFileWriter(int pageFd, int echoFd);

 protected:
  void ReportSymbolInit(const char*, uint32_t, const char*) override {}
  void ReportModuleLoad(const char*, const char*, uint64_t, uint32_t, const char*, const char*) override {}
  void ReportHelperError(const char*, uint32_t, uint64_t) override {}
  void EmitLine(const char* text) override;

 private:
  int pageFd_;
  int echoFd_;
};

}  // namespace crashreport
