#include "upland_news.h"

#include <QList>
#include <QString>
#include <fstream>
#include <map>
#include <stdexcept>

#include "dabdecoder/packet_decoder.h"
#include "support/eti.h"
#include "support/files.h"

namespace jservice {

namespace {

using Json = nlohmann::json;

int onDataGroup(const std::uint8_t* data, std::uint32_t size, void* user)
{
    static_cast<std::vector<Bytes>*>(user)->emplace_back(data, data + size);
    return 0;
}

Broadcast decode(const std::string& label)
{
    std::ifstream in(test::dataPath("ensembles/11D.json"));
    const Json ensemble = Json::parse(in);
    for (const Json& service : ensemble["services"]) {
        if (service["label"] != label)
            continue;
        for (const Json& component : service["components"]) {
            if (component.value("application", "") != "journaline")
                continue;
            const int subChannel = component["subchannel"].get<int>();
            bool fec = false;
            for (const Json& s : ensemble["subchannels"])
                if (s["id"] == subChannel)
                    fec = s.value("packet_fec", false);
            Broadcast broadcast;
            broadcast.objects = component["objects"];
            const test::eti::Recording recording(test::binPath("ensembles/11D.eti"));
            DabPacketDecoder* packets = DABPM_Create();
            std::vector<std::uint8_t> buffer(32708);
            DABPM_OpenAddress(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &onDataGroup, &broadcast.groups,
                              component["packet_address"].get<std::uint16_t>(), fec ? 1 : 0, 1, packets);
            std::vector<std::uint8_t> pending;
            for (std::size_t i = 0; i < recording.size(); ++i) {
                const auto frame = recording.frame(i);
                if (!frame)
                    continue;
                const auto bytes = frame->subChannel(subChannel);
                pending.insert(pending.end(), bytes.begin(), bytes.end());
                auto length = static_cast<std::uint32_t>(pending.size());
                DABPM_Process(pending.data(), &length, packets);
                pending.erase(pending.begin(), pending.end() - length);
            }
            DABPM_Free(packets);
            return broadcast;
        }
    }
    throw std::runtime_error("no Journaline service " + label + " in 11D.json");
}

} // namespace

const Broadcast& journalineBroadcast(const std::string& label)
{
    static std::map<std::string, Broadcast> decoded;
    auto found = decoded.find(label);
    if (found == decoded.end())
        found = decoded.emplace(label, decode(label)).first;
    return found->second;
}

std::string pageText(const std::string& utf8)
{
    std::string out;
    for (const char32_t c : QString::fromStdString(utf8).toUcs4()) {
        if (c == '\n')
            out += "<br />";
        else if (c == '<' || c == '>' || c == '&' || c >= 0x80)
            out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace jservice
