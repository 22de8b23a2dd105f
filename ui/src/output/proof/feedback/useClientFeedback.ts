// The open album's client feedback: read when the album opens (signed in, with an online proof)
// and on request; the link to the online album and the done marks kept in the album's settings.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { AlbumSettings } from '../../../documents/albumTypes';
import { invoke } from '../../../shell/bridge';
import { notify } from '../../../shell/statusLine';
import { currentAccount, subscribeAccount, type ProofAccount } from '../proofAccount';
import { nativeProofClient, type ProofClient } from '../proofClient';
import type { ClientFeedback } from './clientFeedback';
import { loadClientFeedback } from './loadFeedback';
import { publishedLink, readOnlineProof, withDone } from './onlineProof';
import { subscribePublished } from './publishedProofs';

export interface FeedbackHost {
  settings: AlbumSettings | null;
  /** Changes with every album opened or started. */
  documentSerial: number;
  updateSettings(changes: Partial<AlbumSettings>): void;
}

export interface ClientFeedbackControls {
  account: ProofAccount | null;
  link: ReturnType<typeof readOnlineProof>;
  feedback: ClientFeedback | null;
  loading: boolean;
  error: string | null;
  refresh(): void;
  setDone(commentId: string, done: boolean): void;
}

export function useClientFeedback(host: FeedbackHost, client: ProofClient = defaultClient()): ClientFeedbackControls {
  const { settings, documentSerial, updateSettings } = host;
  const [account, setAccount] = useState<ProofAccount | null>(currentAccount);
  const [feedback, setFeedback] = useState<ClientFeedback | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const link = useMemo(() => readOnlineProof(settings?.onlineProof), [settings?.onlineProof]);
  const latest = useRef({ link, updateSettings, serial: documentSerial });
  latest.current = { link, updateSettings, serial: documentSerial };
  const request = useRef(0);

  useEffect(() => subscribeAccount(setAccount), []);
  useEffect(
    () =>
      subscribePublished((published) => {
        latest.current.updateSettings({ onlineProof: publishedLink(latest.current.link, published) });
      }),
    [],
  );

  const albumUuid = link?.albumUuid ?? null;
  const refresh = useCallback(() => {
    if (!albumUuid) return;
    const mine = ++request.current;
    setLoading(true);
    loadClientFeedback(client, albumUuid).then(
      (read) => {
        if (mine !== request.current) return;
        setFeedback(read);
        setError(null);
        setLoading(false);
      },
      (message: unknown) => {
        if (mine !== request.current) return;
        const text = String(message);
        setError(text);
        setLoading(false);
        notify(text, 'error');
      },
    );
  }, [client, albumUuid]);

  // Another album, or none: what was read belongs to the one before.
  useEffect(() => {
    request.current += 1;
    setFeedback(null);
    setError(null);
    setLoading(false);
  }, [documentSerial, albumUuid]);

  // Read once when an album with an online proof opens, or on signing in.
  const signedIn = account !== null;
  useEffect(() => {
    if (signedIn && albumUuid) refresh();
  }, [documentSerial, albumUuid, signedIn, refresh]);

  const setDone = useCallback((commentId: string, done: boolean) => {
    const current = latest.current.link;
    if (current) latest.current.updateSettings({ onlineProof: withDone(current, commentId, done) });
  }, []);

  return { account, link, feedback, loading, error, refresh, setDone };
}

let shared: ProofClient | null = null;
function defaultClient(): ProofClient {
  shared ??= nativeProofClient(invoke);
  return shared;
}
