// The assembler wizard joining encrypted series: the passphrase asked, refused or cancelled, and
// data that cannot be decrypted or unpacked kept rather than lost.
#include <QLabel>

#include <algorithm>
#include <fstream>

#include "app/ui/dialogs/qt_wizard_windows.h"
#include "app/ui/tests/assembler_fixture.h"
#include "app/ui/tests/password_window_click.h"
#include "platform/crc32.h"

namespace kb {
namespace {

namespace fs = std::filesystem;
using testing::AssemblerWizardTest;
using testing::RandomBytes;
using testing::ReadAll;
using testing::ScriptedPrompter;

TEST_F(AssemblerWizardTest, EncryptedCompressedSetIsDecryptedAfterAWrongPassphraseThenUnpacked) {
    ScriptedPrompter p;
    const int16_t tea = LoadTea();
    const std::string enc = TeaEncrypt(tea, MakeCab(2), "right one");
    const std::string first = SplitInto(enc, "backup.cab", "pieces", 2, 2);
    ucAssembler w(nullptr, &windows, host);
    windows.TypePassword("wrong").TypePassword("right one");
    p.Answer(Answer::Retry);
    Join(w, first, work.File("out"));
    ExpectTreeIn(work.File("out"));
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_EQ(p.boxes[0].title, "Decryption passphrase rejected");
    EXPECT_EQ(windows.passwordPrompts[0],
              "These file(s) are encrypted. Please supply the decryption passphrase.");
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

// Writes into piece 1's header of a set stored as `name` the CRC-32 of the data before
// encryption, as the split side stores it (the field after the stored name).
void StorePlainCrc(const std::string& first, const std::string& name, const std::string& plain) {
    std::string bytes = ReadAll(first);
    const uint32_t crc = platform::Crc32(plain.data(), plain.size(), 0);
    const size_t at = 50 + 4 + 2 + name.size();
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(crc >> (8 * i));
    std::ofstream(first, std::ios::binary | std::ios::trunc) << bytes;
}

// "ca" has the check value of "ab": the plug-in decrypts with it, and only the CRC-32 the set
// stores of the data before encryption tells the result is not the data.
TEST_F(AssemblerWizardTest, AWrongPassphraseThatPassesTheCheckValueIsRefused) {
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 31));
    const std::string enc = TeaEncrypt(LoadTea(), plain, "ab");
    const std::string first = SplitInto(enc, "plain.bin", "pieces", 0, 2);
    StorePlainCrc(first, "plain.bin", ReadAll(plain));
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "Retry with the right one" : "Cancel");
        const std::string dest = work.File(retry ? "retried" : "cancelled");
        ScriptedPrompter p;
        windows.TypePassword("ca");
        if (retry) {
            windows.TypePassword("ab");
            p.Answer(Answer::Retry);
        } else {
            p.Answer(Answer::Cancel).Answer(Answer::OK);
        }
        ucAssembler w(nullptr, &windows, host);
        Join(w, first, dest);
        ASSERT_EQ(p.boxes.size(), retry ? 1u : 2u);
        EXPECT_EQ(p.boxes[0].title, "Decryption passphrase rejected");
        if (retry) {
            EXPECT_EQ(ReadAll(dest + "/plain.bin"), ReadAll(plain));
            EXPECT_EQ(w.lblFinished()->text().toStdString(), "Finished!");
        } else {
            EXPECT_EQ(Listing(dest), std::vector<std::string>{"plain.bin.eid2.enc"});
            EXPECT_EQ(ReadAll(dest + "/plain.bin.eid2.enc"), ReadAll(enc));
            EXPECT_EQ(w.lblFinished()->text().toStdString(), "Not completed");
        }
        EXPECT_TRUE(fs::is_empty(tmp.Path()));
    }
}

// Reading the decrypted data back for its check takes a while for a large file: the window
// keeps going and its bar says what is being done.
TEST_F(AssemblerWizardTest, TheCheckOfTheDecryptedDataShowsItsProgress) {
    const std::string plain = work.Write("plain.bin", RandomBytes(6 << 20, 33));
    const std::string enc = TeaEncrypt(LoadTea(), plain, "ab");
    const std::string first = SplitInto(enc, "plain.bin", "pieces", 0, 2);
    StorePlainCrc(first, "plain.bin", ReadAll(plain));
    ScriptedPrompter p;
    windows.TypePassword("ab");
    ucAssembler w(nullptr, &windows, host);
    std::vector<std::string> captions;
    p.OnDoEvents([&] {
        const auto* label = w.findChild<QLabel*>("lblPB1");
        if (label && (captions.empty() || captions.back() != label->text().toStdString()))
            captions.push_back(label->text().toStdString());
    });
    Join(w, first, work.File("dest"));
    EXPECT_EQ(ReadAll(work.File("dest") + "/plain.bin"), ReadAll(plain));
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Checking:"), captions.end())
        << ::testing::PrintToString(captions);
}

// A friend who does not know the passphrase clicks Cancel on the password window: the data is
// kept encrypted, as after Cancel on "Invalid passphrase", and the last page says so.
TEST_F(AssemblerWizardTest, CancelOnThePassphraseWindowKeepsTheDataEncrypted) {
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 32));
    const std::string enc = TeaEncrypt(LoadTea(), plain, "secret");
    const std::string first = SplitInto(enc, "plain.bin", "pieces", 0, 2);
    QWidget owner;
    QtWizardWindows real(&owner);
    ScriptedPrompter p;
    p.Answer(Answer::OK);
    const auto clicked = testing::CancelPasswordWindowWhenShown();
    ucAssembler w(nullptr, &real, host);
    Join(w, first, work.File("out"));
    EXPECT_TRUE(*clicked);
    ASSERT_EQ(p.boxes.size(), 1u);
    EXPECT_NE(p.boxes[0].text.find("Please do not remove the .eid2.enc extension"),
              std::string::npos);
    const std::string kept = work.File("out/plain.bin.eid2.enc");
    EXPECT_EQ(ReadAll(kept), ReadAll(enc));
    EXPECT_EQ(w.lblFinished()->text().toStdString(), "Not completed");
    EXPECT_EQ(w.lblOutcome()->text().toStdString(),
              "The data was not decrypted: it is kept, still encrypted, as \"" + kept + "\".");
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

// The data is never lost when it cannot be decrypted or unpacked: it lands in the destination
// still encrypted or packed.
TEST_F(AssemblerWizardTest, DataThatCannotBeDecryptedOrUnpackedIsKept) {
    const std::string plain = work.Write("plain.bin", RandomBytes(30000, 8));
    {
        SCOPED_TRACE("passphrase refused, twice into the same folder");
        const int16_t tea = LoadTea();
        const std::string enc = TeaEncrypt(tea, plain, "secret");
        const std::string first = SplitInto(enc, "plain.bin", "refused", 0, 2);
        for (int run = 0; run < 2; ++run) {
            ScriptedPrompter p;
            ucAssembler w(nullptr, &windows, host);
            windows.TypePassword("nope");
            p.Answer(Answer::Cancel).Answer(Answer::OK);
            if (run == 1) p.Answer(Answer::No).Answer(Answer::OK);  // the first one's file stays
            Join(w, first, work.File("refused_out"));
            ASSERT_GE(p.boxes.size(), 2u);
            EXPECT_NE(p.boxes[1].text.find("Please do not remove the .eid2.enc extension"),
                      std::string::npos);
            if (run == 1) {
                EXPECT_EQ(p.boxes[2].title, "File already exists");
                EXPECT_EQ(p.boxes[3].title, "Assembled data kept");
                // Beside the first one's file, under a name of its own.
                EXPECT_EQ(KeptPath(p.boxes[3]), work.File("refused_out/plain (2).bin.eid2.enc"));
                EXPECT_EQ(ReadAll(KeptPath(p.boxes[3])), ReadAll(enc));
                fs::remove(KeptPath(p.boxes[3]));
            }
        }
        EXPECT_EQ(ReadAll(work.File("refused_out/plain.bin.eid2.enc")), ReadAll(enc));
        host.ShutdownAllPlugins();
        host.InitPluginSystem();
    }
    struct Case {
        const char* what;
        int32_t compression, encryption;
        const char* box;
    } cases[] = {
        {"no decryptor", 0, 7,
         "Unable to find appropriate decryption plug-in with ID:7. The file(s) will not be "
         "decrypted."},
        {"unknown compressor", 3, 0,
         "An unknown compressor has been used on these files. The archive will not be "
         "decompressed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompter p;
        p.Answer(Answer::OK);
        const std::string first =
            SplitInto(plain, "plain.bin", c.what, c.compression, c.encryption);
        ucAssembler w(nullptr, &windows, host);
        const std::string dest = work.File(std::string(c.what) + "_out");
        Join(w, first, dest);
        ASSERT_EQ(p.boxes.size(), 1u);
        EXPECT_EQ(p.boxes[0].text, c.box);
        EXPECT_EQ(ReadAll(dest + "/plain.bin"), ReadAll(plain));
    }
}

}  // namespace
}  // namespace kb
