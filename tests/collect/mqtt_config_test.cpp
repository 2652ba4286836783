// tolvad's MQTT keys: the broker's URL, and what goes with it.
#include "config/mqtt_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "config/service_config.h"

namespace tolva_collect {
namespace {

TEST(MqttUrl, TakesHostAndPortOnly) {
  const struct {
    const char* url;
    const char* host;  // null: refused
    int port;
  } kCases[] = {
      {"mqtt://127.0.0.1:1883", "127.0.0.1", 1883},
      {"mqtt://broker.example", "broker.example", 1883},
      {"mqtt://broker.example/", "broker.example", 1883},
      {"mqtt://[::1]:8883", "::1", 8883},
      {"mqtt://[::1]", "::1", 1883},
      {"mqtt://user:secret@host", nullptr, 0},
      {"mqtts://host", nullptr, 0},
      {"tcp://host:1883", nullptr, 0},
      {"mqtt://", nullptr, 0},
      {"mqtt://:1883", nullptr, 0},
      {"mqtt://host:", nullptr, 0},
      {"mqtt://host:0", nullptr, 0},
      {"mqtt://host:65536", nullptr, 0},
      {"mqtt://host:18x", nullptr, 0},
      {"mqtt://host/topic", nullptr, 0},
      {"mqtt://[::1", nullptr, 0},
  };
  for (const auto& c : kCases) {
    const auto parsed = ParseMqttUrl(c.url);
    if (c.host == nullptr) {
      EXPECT_FALSE(parsed) << c.url;
      continue;
    }
    ASSERT_TRUE(parsed) << c.url;
    EXPECT_EQ(parsed->host, c.host) << c.url;
    EXPECT_EQ(parsed->port, c.port) << c.url;
  }
}

class MqttKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tolva-mqtt-keys-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  ServiceConfig Read(const std::string& text) {
    std::ofstream(folder_ / "tolvad.toml") << "database = \"sqlite:x.sqlite\"\n" << text;
    return ReadServiceConfig(folder_ / "tolvad.toml");
  }
  std::filesystem::path folder_;
};

TEST_F(MqttKeys, ComeTogetherWithTheirDefaults) {
  EXPECT_FALSE(Read("").mqtt.Publishing());
  const ServiceConfig plain = Read("collector = \"c1\"\nmqtt = \"mqtt://127.0.0.1:1884\"\n");
  EXPECT_EQ(plain.mqtt.host, "127.0.0.1");
  EXPECT_EQ(plain.mqtt.port, 1884);
  EXPECT_EQ(plain.mqtt.client_id, "c1") << "the collector's name";
  std::ofstream(folder_ / "pw") << "s3cret\nignored\n";
  const ServiceConfig full = Read(
      "mqtt_password_file = \"pw\"\nmqtt_user = \"u\"\nmqtt_client_id = \"id\"\n"
      "mqtt = \"mqtt://h\"\n");
  EXPECT_EQ(full.mqtt.user, "u");
  EXPECT_EQ(full.mqtt.client_id, "id");
  EXPECT_EQ(ReadMqttPassword(full.mqtt.password_file), "s3cret");
}

TEST_F(MqttKeys, RefusesWhatCannotWork) {
  for (const char* text : {"mqtt = \"mqtt://u:pw@h\"\n", "mqtt = 1883\n", "mqtt_user = \"u\"\n",
                           "mqtt = \"mqtt://h\"\nmqtt_password_file = \"missing\"\n"}) {
    try {
      Read(text);
      ADD_FAILURE() << "taken: " << text;
    } catch (const ConfigError& error) {
      EXPECT_EQ(std::string(error.what()).find("pw@"), std::string::npos)
          << "the URL's secret repeated: " << error.what();
    }
  }
}

}  // namespace
}  // namespace tolva_collect
