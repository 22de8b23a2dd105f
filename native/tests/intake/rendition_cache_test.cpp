/*
 * Checks the on-disk cache behind renditions_for_path: when an entry is reused, rebuilt or
 * refused, how it is named, and who may read it. The fixture writes one photo and names a cache
 * folder, and the tests then change the photo, the entries or the folder between requests. The
 * CacheOutcome of a request tells a hit from a build, and the folder listing shows what was left
 * on disk. Two last tests cover how the cache folder itself is chosen.
 */
#include "intake/cache/rendition_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "fixtures.hpp"
#include "intake/cache/cache_directory.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

class RenditionCache : public ::testing::Test {
 protected:
  void SetUp() override {
    photo_ = dir_ / "photo.jpg";
    // Only the path is set here. The first request has to create the folder together with its
    // parents.
    cache_ = dir_ / "cache/com.albora.app/photo-renditions";
    test::write_file(photo_, test::make_jpeg(test::random_image(320, 200, 3, 11)));
  }

  // For requests that should succeed. A failure is recorded and an empty bundle returned, because
  // ASSERT cannot be used in a function with a result.
  Bundle request(std::uint32_t thumb_max, std::uint32_t display_max, CacheOutcome* outcome = nullptr) {
    Result<Bundle> result = renditions_for_path(photo_, thumb_max, display_max, cache_, nullptr, outcome);
    if (!result.ok()) {
      ADD_FAILURE() << result.error();
      return {};
    }
    return std::move(result.value());
  }

  std::vector<std::string> entries() const { return dir_.names("cache/com.albora.app/photo-renditions"); }

  void set_modified_time(std::int64_t seconds) {
    // Sets access and modification time alike; whole seconds keep the value independent of the
    // file system's finer resolution.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, photo_.c_str(), times, 0), 0);
  }

  test::TempDir dir_;
  std::string photo_, cache_;
};

TEST_F(RenditionCache, SecondRequestIsAByteIdenticalHit) {
  // Each variable starts with the opposite of what is expected, so an outcome that is never
  // written fails the test.
  CacheOutcome first = CacheOutcome::Hit, second = CacheOutcome::Built;
  const Bundle built = request(100, 200, &first);
  const Bundle cached = request(100, 200, &second);
  EXPECT_EQ(first, CacheOutcome::Built);
  EXPECT_EQ(second, CacheOutcome::Hit);
  EXPECT_EQ(built, cached);
  ASSERT_EQ(entries().size(), 1u);
  // The entry is the bundle itself, byte for byte, with nothing added around it.
  EXPECT_EQ(test::read_file(cache_ + "/" + entries()[0]), built);
  EXPECT_TRUE(entries()[0].ends_with(".bin"));
  // 16 characters and the four of .bin; 16 is also the length of a 64-bit key in hexadecimal.
  EXPECT_EQ(entries()[0].size(), 20u);
}

// Both limits are part of the key, so the same thumbnail size with another display size does not
// share an entry.
TEST_F(RenditionCache, DifferentSizesAreDifferentEntries) {
  request(400, 0);
  request(400, 1400);
  EXPECT_EQ(entries().size(), 2u);
}

// The photo's bytes stay the same and only its time moves, which is enough to change the key.
// Explicit times make sure that the two differ, however quickly the test runs.
TEST_F(RenditionCache, TouchingTheFileRebuildsIntoANewEntry) {
  set_modified_time(1'600'000'000);
  request(100, 0);
  const auto before = entries();
  set_modified_time(1'700'000'000);
  CacheOutcome outcome = CacheOutcome::Hit;
  request(100, 0, &outcome);
  EXPECT_EQ(outcome, CacheOutcome::Built);
  const auto after = entries();
  EXPECT_EQ(after.size(), 2u);  // the old entry stays on disk
  EXPECT_NE(std::find(after.begin(), after.end(), before[0]), after.end());
}

// A time of -5000 s is keyed as 0, so the request after setting the time to 0 finds the first
// one's entry.
TEST_F(RenditionCache, ModificationTimesBeforeTheEpochCountAsZero) {
  set_modified_time(-5000);
  request(100, 0);
  set_modified_time(0);
  CacheOutcome outcome = CacheOutcome::Built;
  request(100, 0, &outcome);
  EXPECT_EQ(outcome, CacheOutcome::Hit);
}

TEST_F(RenditionCache, ShortOrDamagedEntriesAreRebuiltAndReplaced) {
  const Bundle good = request(100, 0);
  const std::string entry = cache_ + "/" + entries()[0];
  const std::vector<std::pair<const char*, FileBytes>> damage = {
      {"empty", {}},
      {"24 bytes", FileBytes(good.begin(), good.begin() + 24)},
      {"cut inside the thumbnail", FileBytes(good.begin(), good.begin() + 100)},
  };
  for (const auto& [name, bytes] : damage) {
    // The photo is unchanged, so the next request looks for this same name and meets the damaged
    // bytes. It must notice them, build again and put the good bundle back in their place.
    test::write_file(entry, bytes);
    CacheOutcome outcome = CacheOutcome::Hit;
    EXPECT_EQ(request(100, 0, &outcome), good) << name;
    EXPECT_EQ(outcome, CacheOutcome::Built) << name;
    EXPECT_EQ(test::read_file(entry), good) << name;
  }
}

TEST_F(RenditionCache, MissingFileFailsWithTheSystemsText) {
  const Result<Bundle> result = renditions_for_path(dir_ / "missing.jpg", 400, 0, cache_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(entries().empty());
}

TEST_F(RenditionCache, OnlyRegularFilesAreRead) {
  // /dev/zero can be opened but never ends, so reading it to the end would not finish.
  const std::pair<std::string, std::string> cases[] = {
      {dir_.path(), "Is a directory (os error 21)"},
      {"/dev/zero", "The path is not a regular file"},
  };
  for (const auto& [path, text] : cases) {
    const Result<Bundle> result = renditions_for_path(path, 400, 0, cache_);
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error(), text) << path;
  }
  const std::string fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // An ordinary open of a FIFO for reading waits until someone opens it for writing, and nobody
  // does so here.
  const Result<Bundle> result = renditions_for_path(fifo, 400, 0, cache_);  // must not hang
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "The path is not a regular file");
}

// The failure has to come before anything is stored, so that no broken entry answers a later
// request.
TEST_F(RenditionCache, UndecodableFileFailsAndLeavesNoEntry) {
  test::write_file(photo_, {'n', 'o', 'p', 'e'});
  const Result<Bundle> result = renditions_for_path(photo_, 400, 0, cache_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "The image format could not be determined");
  EXPECT_TRUE(entries().empty());
}

TEST_F(RenditionCache, UncreatableCacheFolderFailsTheRequest) {
  // A regular file stands where a folder is needed, so creating the path below it fails for root
  // as well.
  test::write_file(dir_ / "blocker", {1});
  const Result<Bundle> result = renditions_for_path(photo_, 400, 0, dir_ / "blocker/cache");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Not a directory (os error 20)");
}

TEST_F(RenditionCache, UnwritableCacheFolderFailsTheRequest) {
  // Permissions do not bind root, so a folder that exists but takes no new files stands in:
  // /proc/self takes none from anyone.
  std::string folder = "/proc/self";
  if (::geteuid() != 0) {
    folder = cache_;
    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0500);
  }
  const Result<Bundle> result = renditions_for_path(photo_, 400, 0, folder);
  ::chmod(cache_.c_str(), 0700);
  ASSERT_FALSE(result.ok());
  // The two folders can fail with different system errors, so only the common form of the text is
  // checked.
  EXPECT_NE(result.error().find(" (os error "), std::string::npos) << result.error();
}

TEST_F(RenditionCache, ConcurrentBuildsOfOneEntryAgreeAndLeaveNoTemporaryFiles) {
  // Sized before the threads start, so each one writes to its own element and no reference is
  // moved.
  std::vector<Bundle> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) {
    threads.emplace_back([&] { result = renditions_for_path(photo_, 64, 128, cache_).value(); });
  }
  for (auto& t : threads) t.join();
  for (const Bundle& result : results) EXPECT_EQ(result, results[0]);
  EXPECT_EQ(entries().size(), 1u);  // no .tmp left behind
}

// Thumbnails of private photos are not for other local users, whatever the umask.
TEST_F(RenditionCache, FolderAndEntriesArePrivateToTheUser) {
  // With the mask cleared, the modes seen below are those the cache asked for, not ones narrowed
  // by the environment. The mask belongs to the whole process, so it is put back straight after
  // the request.
  const mode_t old_umask = ::umask(0);
  request(100, 0);
  ::umask(old_umask);
  auto mode = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode(dir_ / "cache"), 0700u);
  EXPECT_EQ(mode(dir_ / "cache/com.albora.app"), 0700u);
  EXPECT_EQ(mode(cache_), 0700u);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(mode(cache_ + "/" + entries()[0]), 0600u);

  // A folder left open by an earlier version is closed when the next entry is stored.
  ASSERT_EQ(::chmod(cache_.c_str(), 0755), 0);
  // A size not asked for before: a request for 100 would be a hit and store nothing, and the
  // folder's mode is corrected on storing.
  request(101, 0);
  EXPECT_EQ(mode(cache_), 0700u);
}

// The photo is replaced (a new size and time) while requests run. Every entry must hold the
// renditions of the file whose size and time name it, as its bundle's source length shows; a
// key taken from a stat before the open can name one file and hold the other.
TEST_F(RenditionCache, AnEntryIsKeyedByTheFileItHolds) {
  struct Version {
    FileBytes bytes;
    std::int64_t seconds;
  };
  const Version versions[2] = {{test::make_png(test::random_image(8, 8, 3, 1)), 1'000'000'000},
                               {test::make_png(test::random_image(24, 24, 3, 2)), 1'500'000'000}};
  // The source length is what tells the two photos apart in a stored bundle, so equal sizes would
  // make the test blind.
  ASSERT_NE(versions[0].bytes.size(), versions[1].bytes.size());
  // The file gets its content and time under another name and is then renamed over the photo. A
  // rename replaces it in one step, so a request opens one photo or the other, complete and with
  // its own time.
  auto install = [&](const Version& v, const std::string& name) {
    const std::string staged = dir_ / name;
    test::write_file(staged, v.bytes);
    const timespec times[2] = {{v.seconds, 0}, {v.seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, staged.c_str(), times, 0), 0);
    ASSERT_EQ(std::rename(staged.c_str(), photo_.c_str()), 0);
  };
  install(versions[0], "staged");
  constexpr std::uint32_t kRequests = 2000;
  std::atomic<bool> done{false};
  std::thread replacer([&] {
    for (int i = 0; !done; ++i) install(versions[i % 2], "staged-" + std::to_string(i % 2));
  });
  // A new thumbnail size each time gives every request its own entries.
  for (std::uint32_t i = 0; i < kRequests; ++i) (void)renditions_for_path(photo_, 1 + i, 0, cache_);
  done = true;
  replacer.join();
  int checked = 0;
  for (std::uint32_t i = 0; i < kRequests; ++i) {
    for (const Version& v : versions) {
      // Recomputes the name a request would have used for this photo: path, size, modification
      // time in nanoseconds, and the two limits.
      const std::uint64_t key = rendition_cache_key(
          {photo_, v.bytes.size(), static_cast<unsigned __int128>(v.seconds) * 1'000'000'000u, 1 + i, 0});
      const std::string entry = cache_ + "/" + cache_entry_name(key);
      if (!std::filesystem::exists(entry)) continue;
      EXPECT_EQ(test::split_bundle(test::read_file(entry)).source_length, v.bytes.size()) << entry;
      ++checked;
    }
  }
  // Each size was requested once, so it has one entry, under one of the two keys. A key mixing the
  // size of one photo with the time of the other would be found under neither and leave the count
  // short.
  EXPECT_EQ(checked, static_cast<int>(kRequests));
}

// An absolute XDG_CACHE_HOME wins. A relative one is ignored in favour of .cache under the home
// folder, and with neither usable there is no folder to give.
TEST(CacheDirectory, FollowsXdgCacheHomeThenHome) {
  EXPECT_EQ(rendition_cache_directory_for("/x/cache", "/home/u"), "/x/cache/com.albora.app/photo-renditions");
  EXPECT_EQ(rendition_cache_directory_for(nullptr, "/home/u"), "/home/u/.cache/com.albora.app/photo-renditions");
  EXPECT_EQ(rendition_cache_directory_for("relative", "/home/u"), "/home/u/.cache/com.albora.app/photo-renditions");
  EXPECT_EQ(rendition_cache_directory_for("", ""), std::nullopt);
  EXPECT_EQ(rendition_cache_directory_for(nullptr, nullptr), std::nullopt);
}

// The override is returned as given, without the application's subfolders being added.
TEST(CacheDirectory, OverrideWins) {
  set_rendition_cache_directory_override("/tmp/elsewhere");
  EXPECT_EQ(rendition_cache_directory().value(), "/tmp/elsewhere");
  set_rendition_cache_directory_override("");
  EXPECT_TRUE(rendition_cache_directory().ok());
}

}  // namespace
}  // namespace albora::intake
