#include "orvocom/orvocom_profilespace.h"

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "corvane5/cv5.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_region.h"

#include <algorithm>
#include <cstring>

namespace orvocom {

namespace {

constexpr std::uint16_t kName = 1002, kVersion = 1003, kIdentity = 1135, kProfiles = 208, kNotes = 138;
constexpr std::uint16_t kBytes = 135, kUtf8Flag = 6053, kRegion = 146;

CV5_Item* child(CV5_Item* item, std::uint16_t tid, std::int32_t index = 0)
{
    if (!item)
        return nullptr;
    CV5_Item* c = CV5_getItem(item, tid, index);
    return c && !CV5_isItemDetached(c) ? c : nullptr;
}

std::vector<std::uint8_t> blob(CV5_Item* item, std::uint64_t limit)
{
    std::uint32_t n = 0;
    if (!item || CV5_getValue(item, CV5_VID_DATA_LENGTH, &n, 4) != 4)
        return {};
    std::vector<std::uint8_t> bytes(std::size_t(std::min<std::uint64_t>(n, limit)));
    CV5_Value* value = CV5_valueHandle(item, CV5_VID_DATA);
    if (!value || bytes.empty())
        return {};
    bytes.resize(std::size_t(CV5_readValue(item, value, 0, bytes.data(), bytes.size())));
    return bytes;
}

orvo::String exactly(orvo::String text, std::size_t n)
{
    if (text.size() > n)
        text = orvo::String(text.Left(n));
    while (text.size() < n)
        text += L' ';
    return text;
}

} // namespace

std::int32_t findProfileIndex(const Kiv& kiv, const orvo::String& name)
{
    if (name == L"__GLOBAL_PROFILE__")
        return -1;
    const EcuItemCollection* profiles = kiv.table(ProfileId);
    for (std::int32_t i = 0; profiles && i < profiles->count(); ++i)
        if (const Profile* p = kiv.getProfile(i); p && p->getDisplayName(nullptr) == name)
            return i;
    return -3;
}

ProfileSpace::ProfileSpace() = default;

ProfileSpace::~ProfileSpace()
{
    if (m_kiv && m_kiv->getCalibration() == this)
        m_kiv->setCalibration(nullptr);
}

void ProfileSpace::clear()
{
    if (m_kiv && m_kiv->getCalibration() == this)
        m_kiv->setCalibration(nullptr);
    m_path.clear();
    m_profiles.clear();
    m_kiv = nullptr;
    m_notes.clear();
    m_calibration = nullptr;
    m_messages.clear();
}

bool ProfileSpace::load(const orvo::String& path)
{
    clear();
    Corvane5::LegacySession session;
    Corvane5::FileOptions options(path);
    if (session.open(options) != CV5_OK)
        return false;
    CV5_Item* root = CV5_getRoot(session.handle());
    const orvo::String name = exactly(Corvane5::getString(root, kName), 8);
    char five[6] = {};
    CV5_getValue(root, kVersion, five, 5);
    const orvo::String version = exactly(orvo::String(five), 5);
    EcuIdentity identity(name, version);
    {
        const std::uint32_t n = CV5_getUtf8(root, kIdentity, nullptr, 0);
        if (n > 1) {
            std::string json(n, '\0');
            CV5_getUtf8(root, kIdentity, json.data(), n);
            json.resize(std::strlen(json.c_str()));
            EcuIdentity parsed;
            if (parsed.parseJson(json))
                identity = parsed;
        }
    }
    orvo::RefCountedGuardedPtr<Kiv> kiv = Kiv::loadKivForIdentity(identity);
    if (!kiv)
        return false;
    m_calibration = Calibration::create(kiv.get());
    m_kiv = kiv.get();
    m_kiv->setCalibration(this);

    if (CV5_Item* section = child(root, kProfiles)) {
        if (CV5_Item* notes = child(child(section, kNotes), kBytes)) {
            std::vector<std::uint8_t> bytes = blob(notes, UINT32_MAX);
            std::string text(bytes.begin(), bytes.end());
            text.resize(std::strlen(text.c_str()));
            std::uint8_t utf8 = 0;
            CV5_getValue(notes, kUtf8Flag, &utf8, 1);
            m_notes = utf8 == 1 ? orvo::FromUtf8(text) : orvo::String(text.c_str());
        }
        for (std::uint32_t i = 0, n = CV5_getItemCount(section, kProfiles); i < n; ++i) {
            CV5_Item* p = child(section, kProfiles, std::int32_t(i));
            if (!p)
                continue;
            const orvo::String profile = Corvane5::getString(p, kName);
            const std::int32_t index = findProfileIndex(*m_kiv, profile);
            if (index == -3)
                m_messages.push_back(orvo::String(orvo::translate(orvo::String("\"%1\" Profile does not appear to exist")))
                                         .arg(profile)
                                         .str());
            else
                m_profiles.push_back(index);
        }
    }
    for (std::int32_t i = 0; i < m_kiv->regions().count() && std::size_t(i) < m_calibration->regionCount(); ++i) {
        const std::size_t length = m_calibration->regionData(std::size_t(i)).size();
        CV5_Item* data = child(child(root, kRegion, i), kBytes);
        if (!data || length == 0)
            continue;
        const std::vector<std::uint8_t> bytes = blob(data, length);
        EcuDataRef range = m_kiv->getRegion(i)->getRange();
        range.size = std::uint32_t(bytes.size());
        if (range.size)
            m_calibration->writeBytes(range, bytes.data(), 0x3F, false);
    }
    m_calibration->markLoaded();
    m_path = path;
    return true;
}

Kiv* ProfileSpace::getKiv() const
{
    return m_calibration ? m_calibration->getKiv() : nullptr;
}

EcuRaw ProfileSpace::readRaw(const EcuDataRef& range, std::uint8_t* state)
{
    return m_calibration ? m_calibration->readRaw(range, state) : NullCalibration::readRaw(range, state);
}

EcuRaw ProfileSpace::readLoadedRaw(const EcuDataRef& range)
{
    return m_calibration ? m_calibration->readLoadedRaw(range) : EcuRaw();
}

bool ProfileSpace::writeRawMasked(const EcuDataRef& range, const EcuRaw& raw, const EcuRaw& mask, std::uint8_t state,
                                  bool flag)
{
    return m_calibration && m_calibration->writeRawMasked(range, raw, mask, state, flag);
}

void ProfileSpace::openChangeBatch()
{
    if (m_calibration)
        m_calibration->openChangeBatch();
}

void ProfileSpace::closeChangeBatch()
{
    if (m_calibration)
        m_calibration->closeChangeBatch();
}

void ProfileSpace::fixChecksums()
{
    if (m_calibration)
        m_calibration->fixChecksums();
}

bool ProfileSpace::readBytes(const EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states)
{
    return m_calibration ? m_calibration->readBytes(range, bytes, states) : NullCalibration::readBytes(range, bytes, states);
}

bool ProfileSpace::writeBytes(const EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state, bool flag)
{
    return m_calibration && m_calibration->writeBytes(range, bytes, state, flag);
}

bool ProfileSpace::writeBytesWithStates(const EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                                        bool flag)
{
    return m_calibration && m_calibration->writeBytesWithStates(range, bytes, states, flag);
}

orvo::String ProfileSpace::getCalDataHash()
{
    return m_calibration ? m_calibration->getCalDataHash() : orvo::String();
}

SwitchModel* ProfileSpace::getSwitchModel()
{
    return m_calibration ? m_calibration->getSwitchModel() : nullptr;
}

PwmPinModel* ProfileSpace::getPwmPinModel()
{
    return m_calibration ? m_calibration->getPwmPinModel() : nullptr;
}

OutPinModel* ProfileSpace::getOutPinModel()
{
    return m_calibration ? m_calibration->getOutPinModel() : nullptr;
}

A2DPinModel* ProfileSpace::getA2DPinModel()
{
    return m_calibration ? m_calibration->getA2DPinModel() : nullptr;
}

std::shared_ptr<EcuDefExtension> ProfileSpace::getPinout() const
{
    return m_calibration ? m_calibration->getPinout() : nullptr;
}

const orvo::String* ProfileSpace::findSystemConstant(const orvo::String& name) const
{
    return m_calibration ? m_calibration->findSystemConstant(name) : nullptr;
}

bool ProfileSpace::setNotes(const orvo::String& notes)
{
    m_notes = notes;
    return true;
}

} // namespace orvocom
