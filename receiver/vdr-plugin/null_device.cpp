// A VDR plug-in that gives VDR one output device without hardware: it reports
// a decoder, provides every source and channel and accepts every switch, so
// VDR runs headless and CHAN changes the current channel. It plays nothing.
#include <vdr/device.h>
#include <vdr/plugin.h>

namespace {

class NullDevice : public cDevice
{
public:
    bool HasDecoder() const override { return true; }
    bool ProvidesSource(int) const override { return true; }
    bool ProvidesTransponder(const cChannel *) const override { return true; }
    bool ProvidesChannel(const cChannel *, int, bool *needsDetachReceivers) const override
    {
        if (needsDetachReceivers)
            *needsDetachReceivers = false;
        return true;
    }
    int NumProvidedSystems() const override { return 1; }
    bool IsTunedToTransponder(const cChannel *channel) const override { return tuned_ && tuned_ == channel; }
    const cChannel *GetCurrentlyTunedTransponder() const override { return tuned_; }
    bool HasLock(int) const override { return true; }
    bool CanReplay() const override { return true; }
    bool SetPlayMode(ePlayMode) override { return true; }
    int PlayVideo(const uchar *, int length) override { return length; }
    int PlayAudio(const uchar *, int length, uchar) override { return length; }
    int PlayTsVideo(const uchar *, int length) override { return length; }
    int PlayTsAudio(const uchar *, int length) override { return length; }
    bool Poll(cPoller &, int) override { return true; }
    bool Flush(int) override { return true; }

protected:
    bool SetChannelDevice(const cChannel *channel, bool) override
    {
        tuned_ = channel;
        return true;
    }

private:
    const cChannel *tuned_ = nullptr;
};

class NullDevicePlugin : public cPlugin
{
public:
    const char *Version() override { return "1.0"; }
    const char *Description() override { return "output device without hardware"; }
    bool Initialize() override
    {
        new NullDevice; // VDR owns and deletes its devices
        return true;
    }
};

} // namespace

VDRPLUGINCREATOR(NullDevicePlugin);
