// Command line (a relative --data is taken from where npm was called, not from proof-service/):
//   npm start -- --port 8787 --data DIR [--host H] [--site-base URL] [--account-base URL] [--test-faults]
import { parseArgs } from 'node:util';
import { resolve } from 'node:path';
import { startProofService } from './server.ts';

const USAGE = `Usage: npm --prefix proof-service start -- --data DIR [options]
  --data DIR            folder for accounts, records and images (required)
  --port N              port to listen on (default 8787; 0 picks a free one)
  --host H              address to listen on (default 127.0.0.1)
  --site-base URL       public site address (default http://HOST:PORT)
  --account-base URL    public account API address (default site address + /account)
  --api-token-ttl S     album-interface token lifetime in seconds (default 3600)
  --account-token-ttl S account token lifetime in seconds (default 2592000)
  --upload-ttl S        upload address lifetime in seconds (default 900)
  --max-albums N        albums one account may hold (default 1000)
  --max-open-uploads N  unfinished uploads (open revisions) one account may have (default 20)
  --max-stored-mib N    MiB of images one account may store (default 20480)
  --trust-proxy         take client addresses from X-Forwarded-For (behind a proxy)
  --test-faults         enable fault injection for tests (never in real use; loopback only)
  --quiet               no request log`;

function count(value: string | undefined, name: string): number | undefined {
  if (value === undefined) return undefined;
  const number = Number(value);
  if (!Number.isSafeInteger(number) || number < 1) throw new Error(`--${name} must be a whole number of at least 1`);
  return number;
}

function seconds(value: string | undefined, name: string): number | undefined {
  if (value === undefined) return undefined;
  const number = Number(value);
  if (!Number.isFinite(number) || number <= 0) throw new Error(`--${name} must be a positive number of seconds`);
  return number;
}

function mebibytes(value: number | undefined): number | undefined {
  return value === undefined ? undefined : value * 1024 * 1024;
}

function definedOnly<T extends object>(record: T): Partial<T> {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as Partial<T>;
}

async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      data: { type: 'string' },
      port: { type: 'string' },
      host: { type: 'string' },
      'site-base': { type: 'string' },
      'account-base': { type: 'string' },
      'api-token-ttl': { type: 'string' },
      'account-token-ttl': { type: 'string' },
      'upload-ttl': { type: 'string' },
      'max-albums': { type: 'string' },
      'max-open-uploads': { type: 'string' },
      'max-stored-mib': { type: 'string' },
      'trust-proxy': { type: 'boolean' },
      'test-faults': { type: 'boolean' },
      quiet: { type: 'boolean' },
      help: { type: 'boolean' },
    },
  });
  if (values.help) {
    console.log(USAGE);
    return;
  }
  if (!values.data) throw new Error('--data DIR is required');
  const port = values.port === undefined ? undefined : Number(values.port);
  if (port !== undefined && (!Number.isInteger(port) || port < 0 || port > 65535)) throw new Error('--port must be 0 … 65535');
  const service = await startProofService({
    dataDir: resolve(process.env.INIT_CWD ?? process.cwd(), values.data),
    port,
    host: values.host,
    siteBase: values['site-base'],
    accountBase: values['account-base'],
    apiTokenTtlSeconds: seconds(values['api-token-ttl'], 'api-token-ttl'),
    accountTokenTtlSeconds: seconds(values['account-token-ttl'], 'account-token-ttl'),
    uploadTtlSeconds: seconds(values['upload-ttl'], 'upload-ttl'),
    testFaults: values['test-faults'] ?? false,
    trustProxy: values['trust-proxy'] ?? false,
    quotas: definedOnly({
      albums: count(values['max-albums'], 'max-albums'),
      openRevisions: count(values['max-open-uploads'], 'max-open-uploads'),
      storedBytes: mebibytes(count(values['max-stored-mib'], 'max-stored-mib')),
    }),
    log: !values.quiet,
  });
  console.log(
    [
      `Proof service listening on ${service.origin}`,
      `  site base:        ${service.siteBase}`,
      `  account API base: ${service.accountBase}`,
      `  album API base:   ${service.apiBase}`,
      `  data folder:      ${service.dataDir}`,
      ...(service.faults ? ['  fault injection:  ON (test use only)'] : []),
    ].join('\n'),
  );
  const stop = () => {
    service.stop().then(
      () => process.exit(0),
      () => process.exit(1),
    );
  };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

main().catch((error: Error) => {
  console.error(`proof service: ${error.message}`);
  console.error(USAGE);
  process.exit(2);
});
