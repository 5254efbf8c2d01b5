// Writing audio tracks out as WAV files: the header, the chunked raw reads, silence
// for unreadable sectors, and every way the write can fail.
#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <sys/resource.h>

#include "platform/Win32Error.h"
#include "Kernel/Disc/DiscFakes.h"
#include "Kernel/Disc/WavHeader.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/support/SpyProgress.h"
#include "support/TestSupport.h"

namespace {

using namespace disctest;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;

// Each byte is widened to u32 before its shift; a plain u8 would become a signed int, and a top
// byte of 0x80 or more shifted by 24 would not fit it.
u32 Le32(const std::vector<u8>& b, size_t at) {
  return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}
u16 Le16(const std::vector<u8>& b, size_t at) { return static_cast<u16>(b[at] | b[at + 1] << 8); }

class DiscWavWriterTest : public DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    // Audio tracks of 300 and 17 sectors, a data track.
    volume.tracks = {{0, 300, true}, {450, 17, true}, {617, 1000, false}};
    disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
    ASSERT_NE(disc, nullptr);
    disc->SetVolume(&volume);
    // The Quick Scan fills the node table, from which Record takes the nodes the tests recover.
    ASSERT_EQ(disc->BuildFileList(-1), 0);
  }
  // Returns the node in the disc's own table, not a copy, so a test that sets its size changes
  // what RecoverFile sees. An unknown name fails the test but goes on with a null pointer.
  FileNode* Record(const std::string& name) {
    const KFileNodeTable& table = disc->GetNodeTable();
    for (int i = 0; i < table.GetCount(); ++i) {
      if (name == table.GetAt(i)->name) return table.GetAt(i);
    }
    ADD_FAILURE() << "no record " << name;
    return nullptr;
  }
  // The header followed by the PCM of sectors [first, first + count), cut to bytes.
  static std::vector<u8> ExpectedWav(u64 first, u64 count, u64 bytes) {
    std::vector<u8> pcm = TrackVolume::RawBytes(first, count);
    pcm.resize(bytes);
    const auto header = MakeWavHeader(static_cast<u32>(bytes));
    std::vector<u8> wav(header.size() + pcm.size());
    std::copy(header.begin(), header.end(), wav.begin());
    std::copy(pcm.begin(), pcm.end(), wav.begin() + static_cast<std::ptrdiff_t>(header.size()));
    return wav;
  }

  KFileSystemFactory factory;
  TrackVolume volume;
  KCdDiscFileSystem* disc = nullptr;
  ScratchDir dir;
};

// The format chunk is 18 bytes long, with a zero extra-size field at offset 36, which makes the
// header 46 bytes and not 44. The RIFF size leaves out its own first 8 bytes: 46 - 8 + 40000 =
// 40038. The byte rate is 44100 * 4 = 176400.
TEST_F(DiscWavWriterTest, HeaderAnnouncesThePcmThatFollows) {
  const std::vector<u8> h = [] {
    const auto a = MakeWavHeader(40000);
    return std::vector<u8>(a.begin(), a.end());
  }();
  ASSERT_EQ(h.size(), 46u);
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(h, 4), 40038u);
  EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(h, 16), 18u);
  EXPECT_EQ(Le16(h, 20), 1);
  EXPECT_EQ(Le16(h, 22), 2);
  EXPECT_EQ(Le32(h, 24), 44100u);
  EXPECT_EQ(Le32(h, 28), 176400u);
  EXPECT_EQ(Le16(h, 32), 4);
  EXPECT_EQ(Le16(h, 34), 16);
  EXPECT_EQ(Le16(h, 36), 0);
  EXPECT_EQ(std::string(h.begin() + 38, h.begin() + 42), "data");
  EXPECT_EQ(Le32(h, 42), 40000u);
}

// A chunk is at most 16 sectors, so 17 sectors take two reads and the progress goes 37632, then
// 39984, which is reported once more at the end. RecoverFile adds ".wav" to the path and hands the
// new name back through it.
TEST_F(DiscWavWriterTest, TrackOf17SectorsIsReadAs16And1) {
  std::string path = (dir / "AudioTrack02.cda").string();
  testsupport::SpyProgress spy;
  disc->SetProgress(&spy);
  ASSERT_EQ(disc->RecoverFile(Record("AudioTrack02.cda"), &path), 0);

  EXPECT_EQ(path, (dir / "AudioTrack02.cda.wav").string());
  EXPECT_EQ(volume.rawRequests,
            (std::vector<TrackVolume::Request>{{450, 16}, {466, 1}}));
  const std::vector<u8> wav = ReadWholeFile(path);
  EXPECT_EQ(wav, ExpectedWav(450, 17, 17 * 2352));
  EXPECT_EQ(Le32(wav, 4), 38u + 17 * 2352);
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"phase 3", "max 39984", "start", "finish"}));
  EXPECT_EQ(spy.values, (std::vector<u64>{16 * 2352, 17 * 2352, 17 * 2352}));
  EXPECT_FALSE(std::filesystem::exists(dir / "AudioTrack02.cda"));
}

TEST_F(DiscWavWriterTest, UnreadableSectorsBecomeSilence) {
  volume.unreadableRaw = {460};
  std::string path = (dir / "t").string();
  ASSERT_EQ(disc->RecoverFile(Record("AudioTrack02.cda"), &path), 0);
  std::vector<u8> expected = ExpectedWav(450, 17, 17 * 2352);
  // One bad sector silences the whole chunk it was read in: 460 lies in the read of 450 to 465, so
  // those 16 sectors become zeros after the 46 header bytes. Sector 466 is read separately and
  // keeps its sound.
  std::fill(expected.begin() + 46, expected.begin() + 46 + 16 * 2352, 0);
  EXPECT_EQ(ReadWholeFile(path), expected);
}

// The job's window hears of the track's own bytes of silence: of the unreadable last
// sector only the part the record takes, counted from the start of the sound.
TEST_F(DiscWavWriterTest, TheWindowHearsOfTheTracksOwnBytesOfSilence) {
  struct Listener : IBetweenReads {
    int BeforeDeviceRead(u64, u32) override { return 0; }
    void FileBytesUnreadable(u64 offset, u64 length) override { heard.emplace_back(offset, length); }
    std::vector<std::pair<u64, u64>> heard;
  } window;
  volume.unreadableRaw = {466};
  volume.zerosLikeTheOpticalVolume = true;
  FileNode* node = Record("AudioTrack02.cda");
  // The record now takes 100 bytes of the 17th sector. The window must therefore hear of 100 bytes
  // and not 2352, at offset 37632, which does not count the 46 header bytes.
  node->size = 16 * 2352 + 100;
  // The listener has to be in place before RecoverFile runs, and the scope keeps it there until
  // the test ends.
  KBetweenReadsScope scope(&window);
  std::string path = (dir / "t").string();
  ASSERT_EQ(disc->RecoverFile(node, &path), 0);
  EXPECT_EQ(window.heard, (std::vector<std::pair<u64, u64>>{{16 * 2352, 100}}));
}

// The data length is the smaller of record and track: 235200 is cut to 39984. A record of 1000
// bytes still costs a full 16-sector read, of which 1000 bytes are written. Zero and negative
// sizes read nothing and leave a bare 46-byte header.
TEST_F(DiscWavWriterTest, RecordSizeIsBoundByTheTrack) {
  // A restored record may disagree with the disc in the drive: the file never
  // announces more than the track holds, and a smaller record cuts the data.
  struct Case {
    i64 recordSize;
    u64 dataBytes;
    std::vector<TrackVolume::Request> reads;
  } cases[] = {
      {100 * 2352, 17 * 2352, {{450, 16}, {466, 1}}},
      {1000, 1000, {{450, 16}}},
      {0, 0, {}},
      {-5, 0, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    FileNode* node = Record("AudioTrack02.cda");
    node->size = c.recordSize;
    volume.rawRequests.clear();
    // Every case needs a name of its own, as a file that already exists is refused.
    std::string path = (dir / ("case" + std::to_string(n++))).string();
    ASSERT_EQ(disc->RecoverFile(node, &path), 0) << c.recordSize;
    EXPECT_EQ(ReadWholeFile(path), ExpectedWav(450, 17, c.dataBytes)) << c.recordSize;
    EXPECT_EQ(volume.rawRequests, c.reads) << c.recordSize;
  }
}

// 87 is ERROR_INVALID_PARAMETER. The refusal has to come before anything is touched: the checks at
// the end find the path without ".wav", the folder empty and no raw read made.
TEST_F(DiscWavWriterTest, OnlyAudioTracksOfTheVolumeAreWritten) {
  std::string path = (dir / "x").string();
  EXPECT_EQ(disc->RecoverFile(Record("Track03"), &path), 87);
  EXPECT_EQ(disc->RecoverFile(Record("Audio Tracks"), &path), 87);
  EXPECT_EQ(disc->RecoverFile(nullptr, &path), 87);
  EXPECT_EQ(disc->RecoverFile(Record("AudioTrack01.cda"), nullptr), 87);

  // A node of another reader, even one that looks like an audio track.
  KFileNodeTable other(12);
  // This node has the attribute and a size of one whole sector, so its attributes alone must not
  // be enough to have it written.
  FileNode* stranger = other.AllocNode(1);
  std::memcpy(stranger->name, "s", 2);
  stranger->attributes = kNodeAttrAudioTrack;
  stranger->size = 2352;
  EXPECT_EQ(disc->RecoverFile(stranger, &path), 87);

  // The track is gone from the table of contents, or is a data track now.
  volume.unknownTracks = {0};
  EXPECT_EQ(disc->RecoverFile(Record("AudioTrack01.cda"), &path), 87);
  volume.unknownTracks.clear();
  volume.tracks[0].isAudio = 0;
  EXPECT_EQ(disc->RecoverFile(Record("AudioTrack01.cda"), &path), 87);
  // The track is made audio again first, so that the missing volume is the one reason left for the
  // next refusal.
  volume.tracks[0].isAudio = 1;

  disc->SetVolume(nullptr);
  EXPECT_EQ(disc->RecoverFile(Record("AudioTrack01.cda"), &path), 87);
  EXPECT_EQ(path, (dir / "x").string());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(volume.rawRequests.empty());
}

// 80 is ERROR_FILE_EXISTS. The path is still changed to the ".wav" name, which tells the caller
// which file was in the way.
TEST_F(DiscWavWriterTest, AnExistingFileIsNeverReplaced) {
  testsupport::WriteWholeFile(dir / "AudioTrack01.cda.wav", std::string("keep me"));
  std::string path = (dir / "AudioTrack01.cda").string();
  EXPECT_EQ(disc->RecoverFile(Record("AudioTrack01.cda"), &path), 80);
  EXPECT_EQ(path, (dir / "AudioTrack01.cda.wav").string());
  const std::vector<u8> kept = ReadWholeFile(dir / "AudioTrack01.cda.wav");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
}

// 1223 is ERROR_CANCELLED. The first 16 sectors are already on disk by then, and they stay there.
TEST_F(DiscWavWriterTest, CancelLeavesThePartialFile) {
  testsupport::SpyProgress spy;
  spy.cancelAtCall = 2;  // after the first chunk
  disc->SetProgress(&spy);
  std::string path = (dir / "cancelled").string();
  EXPECT_EQ(disc->RecoverFile(Record("AudioTrack02.cda"), &path), 1223);
  std::vector<u8> expected = ExpectedWav(450, 16, 16 * 2352);
  // The header was written first, for the full 17 sectors, and is not corrected on cancel, so it
  // announces 39984 bytes where 37632 follow.
  std::copy_n(MakeWavHeader(17 * 2352).begin(), 46, expected.begin());
  EXPECT_EQ(ReadWholeFile(path), expected);
  EXPECT_EQ(spy.calls.back(), "finish");
}

TEST_F(DiscWavWriterTest, ALongDestinationPathStaysWhole) {
  std::filesystem::path folder = dir.path();
  // Six folders of 100 characters and a long file name pass 800 characters in total, while each
  // single name stays below the usual limit of 255.
  for (int i = 0; i < 6; ++i) folder /= std::string(100, static_cast<char>('a' + i));
  std::filesystem::create_directories(folder);
  const std::string name = std::string(200, 'n') + ".cda";
  std::string path = (folder / name).string();
  ASSERT_GT(path.size(), 800u);
  ASSERT_EQ(disc->RecoverFile(Record("AudioTrack02.cda"), &path), 0);
  EXPECT_EQ(path, (folder / (name + ".wav")).string());
  EXPECT_EQ(ReadWholeFile(path), ExpectedWav(450, 17, 17 * 2352));
}

// A file-size limit stands in for a full disk: writes past it fail.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the write
  // fail with an error instead, so it is set before the limit. Only the soft limit is lowered,
  // which lets the destructor raise it again without privileges. The limit holds for every file
  // the process writes, so keep the object's life short.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_saved{};
  void (*m_oldHandler)(int);
};

TEST_F(DiscWavWriterTest, AFailedWriteIsReportedNotSuccess) {
  // In the header, in the first chunk, in the last chunk.
  const rlim_t limits[] = {30, 46 + 5000, 46 + 16 * 2352 + 100};
  for (rlim_t limit : limits) {
    testsupport::SpyProgress spy;
    disc->SetProgress(&spy);
    std::string path = (dir / ("full" + std::to_string(limit))).string();
    int result = 0;
    {
      // The inner block lifts the limit before the checks below, whose own output could otherwise
      // run into it.
      FileSizeLimit full(limit);
      result = disc->RecoverFile(Record("AudioTrack02.cda"), &path);
    }
    EXPECT_NE(result, 0) << limit;
    // A full disk must not look like a cancel by the user.
    EXPECT_NE(result, 1223) << limit;
    EXPECT_LE(std::filesystem::file_size(path), limit);
    // A failure once the data began still closes the progress it opened.
    if (!spy.calls.empty()) {
      EXPECT_EQ(spy.calls.back(), "finish") << limit;
    }
  }
}

}  // namespace
